/*
 * Every user-visible text of the module, in UTF-8.
 *
 * The resource script compiles them into the string table and the menu
 * (code page 65001, so Windows hands them out in code page 1251 through
 * LoadStringA); the string table of libvorn.so and of the unit tests
 * (platform/emulation/StringTable.cpp) converts them to code page 1251 itself.
 * No other file holds these texts.
 */
#ifndef VORN_TEXTS_H
#define VORN_TEXTS_H

/* String table, ids 0 to 5. */
#define VORN_TEXT_0 "ВОРН"
#define VORN_TEXT_1 "Модуль для проверки баланса услуг компании %s"
#define VORN_TEXT_2 "В это поле необходимо ввести номер телефона (с кодом города) или номер выделенного канала по услугам <b>Городской телефон</b>, <b>IP-телефония</b>, <b>Межгород</b>, <b>Радиотелефон</b>."
#define VORN_TEXT_3 "В это поле необходимо ввести пароль для доступа к личному кабинету. По умолчанию для контрактных услуг - 16 цифр номера Единого Лицевого Счета."
#define VORN_TEXT_4 "Не удалось установить соединение с сервером! Код ошибки: %d."
#define VORN_TEXT_5 "Получен неверный ответ от сервера ТОРНА!"

/* Menu 1: the top-up popup and its seven payment commands. */
#define VORN_MENU_TOPUP "Пополнить баланс"
#define VORN_MENU_40001 "Электронные автоматы"
#define VORN_MENU_40002 "Мобильный платеж"
#define VORN_MENU_40003 "Терминалы и кассы ВОРН"
#define VORN_MENU_40004 "Электронные платежные системы"
#define VORN_MENU_40005 "Кредитные и банковские карты"
#define VORN_MENU_40006 "Банки"
#define VORN_MENU_40007 "Магазины и торговые сети"

#endif /* VORN_TEXTS_H */
