/* Numeric names of the module's resources and menu commands. */
#ifndef VORN_RESOURCE_IDS_H
#define VORN_RESOURCE_IDS_H

#define IDS_MODULE_NAME 0
#define IDS_MODULE_DESCRIPTION 1
#define IDS_LOGIN_HINT 2
#define IDS_PASSWORD_HINT 3
#define IDS_CONNECTION_FAILURE 4
#define IDS_INVALID_ANSWER 5

#define IDM_CONTEXT_MENU 1
#define IDI_MODULE_ICON 1
#define IDV_VERSION 1

#define IDC_PAY_FIRST 40001
#define IDC_PAY_LAST 40007

#endif /* VORN_RESOURCE_IDS_H */
