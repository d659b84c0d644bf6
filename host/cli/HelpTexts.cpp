// The texts of the host's help: the overview and each command's synopsis,
// description, options and exit status.
#include "host/cli/HelpTexts.h"

#include "host/output/Files.h"
#include "host/output/Translation.h"

namespace host {

// Holds the wording of the help as plain data: Help.cpp picks a command's record from
// kCommandHelp, drops the pieces whose shown value does not fit the build, and lays out the rest.
// N_ leaves the English literal in place; Translated looks it up when the help is printed, and
// only then are places such as {program} filled in, so a translation has to keep those places.
// Entries and paragraphs that several commands share stand once, before the table that copies
// them. The closing space of the usage title counts, because the first form follows it directly
// and the later ones are indented by its translated width.
const char kUsageTitle[] = N_("Usage: ");
// Entries translates a title but does not pass it through Fill, so a place such as {program} in it
// would be printed as it stands.
const char kCommandsTitle[] = N_("Commands:");
// Heads both the common options of the overview and the options of a command. Entries gives
// nothing for a list without shown entries, so icon and help, which have no options, print no
// empty section under this title.
const char kOptionsTitle[] = N_("Options:");
// Heads the last section of a command's help, the one whose closing blank line CommandHelp takes
// off again.
const char kExitStatusTitle[] = N_("Exit status:");

// Chosen by HelpPointer when FindHelp knows the command in this build, so the help it points to
// exists. HelpPointer fills the text but does not wrap it, so it has to stay short enough for one
// line.
const char kCommandHelpPointer[] =
    N_("Try '{program} help {command}' for its synopsis and options.");
// Chosen when FindHelp gives nothing: for an unknown name, but also for history in a build without
// the history. It has no {command}, since there is no help under that name to point to.
const char kCommandsPointer[] = N_("Try '{program} --help' for the commands.");

// Usage forms carry no N_, so they are not marked for translation. The second word here begins
// with '[', so Usage indents continuation lines under that first option, not under a command: with
// the English title of 7 columns and a program name of 4, at column 7 + 4 + 1 = 12. That matters
// only once the form outgrows 79 columns.
const std::vector<HelpText> kOverviewUsage = {
    {"{program} [--module PATH] [--json] COMMAND [ARGUMENTS]"},
};

// The adjacent literals join into one string and Paragraph wraps it anew, so the breaks in the
// source do not show, but the space that ends a piece is needed to keep two words apart.
const char kOverviewAbout[] =
    N_("Loads the balance-check module as a host does ({loading}, then its nine exports) "
       "and calls it; options may come before or after the command.");

// The widest names here, "--module PATH" and "-V, --version", take 13 columns, so Entries starts
// the texts at column 2 + 13 + 2 = 17. Longer names move the whole column, up to the limit of 22.
const std::vector<HelpEntry> kCommonOptions = {
    {"--module PATH", N_("the module file to load; by default {module}")},
    {"--json", N_("print JSON instead of text (each command's help says what)")},
    {"-V, --version",
     N_("the version of {program} and of the module it loads (with --module: of that file)")},
    {"-h, --help", N_("this text; with a COMMAND, that command's help")},
    {"--", N_("ends the options (for a LOGIN that begins with '-')")},
};

// COMMAND is a literal word here, not the place {command}: OverviewHelp passes an empty command,
// and the place would vanish from the sentence.
const char kOverviewEnd[] =
    N_("'{program} help COMMAND' or '{program} COMMAND --help' gives a command's synopsis, "
       "options and exit status; everything else is in {manual}.");

namespace {

// ---- texts that several commands share ----------------------------------

const HelpEntry kJsonObject = {
    "--json", N_("print one JSON object instead of text: {\"ok\":true,...} or "
                 "{\"ok\":false,\"error\":\"...\"}")};
// Shared by signin, check and password. Its 16 columns of names fit beside the text, and in
// signin, where --json is the only other option, they set the text column to 20.
const HelpEntry kPasswordStdin = {
    "--password-stdin",
    N_("read the password from the first line of standard input (its line end is dropped)")};
// The names are exactly 22 columns wide, the most that Entries still lays out beside the text,
// which then starts at column 26. One character more and this text would begin on the next line.
// {shell} and {seconds} come from the constants of PasswordCommand.h, so the help follows a change
// of those.
const HelpEntry kPasswordCommand = {
    "--password-command CMD",
    N_("for each LOGIN without a password: run CMD ({shell}) with the login in the variable "
       "VORN_LOGIN, never in CMD's text, and take the first line it prints; one at a time, "
       "each within {seconds} seconds")};
// In a build without the history Entries skips this entry before it measures widths, so it leaves
// neither a line nor a wider column behind. The usage forms of check and check-all need the same
// Shown value, or synopsis and options would disagree.
const HelpEntry kRecord = {"--record", N_("store every check in the history (never a password)"),
                           Shown::kWithHistory};
// The default path is written out here, not filled in from a place, so it has to be kept in step
// by hand with the code that chooses the path.
const HelpEntry kHistoryPath = {
    "--history PATH",
    N_("the history database; by default $XDG_DATA_HOME/vorn/history.sqlite3 "
       "(~/.local/share/vorn/history.sqlite3)"),
    Shown::kWithHistory};

// The two examples begin with a space, so Paragraph prints them unwrapped, ready to copy.
// {command} makes them fit the help they appear in, signin or check; a command that shares this
// text has to take LOGIN and --password-stdin. The xgettext line is there because the percent sign
// belongs to the shell's printf and is no C format.
const HelpText kPasswords = {
    // xgettext:no-c-format
    N_("Passwords: a PASSWORD on the command line is visible to the other users of the machine "
       "(in the list of processes); keep it for scripts that cannot do otherwise. Safe forms:\n"
       "  printf '%s\\n' \"$PASSWORD\" | {program} {command} LOGIN --password-stdin\n"
       "  {program} {command} LOGIN        (on a terminal: asks, without echo)")};
// Only check shows this text, which is why its example names check outright. Paragraph splits the
// text into lines after filling it, so the two spaces before {passwordCommand} keep the filled-in
// example from being wrapped. "with a CMD such as" has no leading space and so is laid out as
// ordinary text between the examples.
const HelpText kStoredPasswords = {
    N_("Without PASSWORD, the password comes from --password-stdin, from --password-command, "
       "or else from {store}, where '{program} password set LOGIN' keeps it; on a terminal, "
       "one that none of them gives is asked for:\n"
       "  {program} password set LOGIN\n"
       "  {program} check LOGIN --password-command CMD\n"
       "with a CMD such as\n"
       "  {passwordCommand}")};
// Shown by the four commands that deal with passwords: signin, check, check-all and password. It
// is a promise to the user, so new output or messages of these commands have to keep to it.
const HelpText kNoPasswordShown = {
    N_("No password is ever printed: not in output, messages or progress.")};
// Input is UTF-8 but the module gets its code page, so a character that the code page lacks cannot
// reach it as typed. The password command words the same limit in its exit status 2.
const HelpText kCodePage = {
    N_("LOGIN and PASSWORD are passed to the module in its code page, 1251 (on Windows: the "
       "system's ANSI code page). Input and output are UTF-8.")};

// Statuses are strings because they go through Entries like options; one column wide, they put
// their meanings at column 2 + 1 + 2 = 5. Commands whose 0 says something more definite (icon,
// check, check-all) have an entry of their own.
const HelpEntry kExitSuccess = {"0", N_("success")};
// Shared by info, hints, pay and signin, so a change of wording shows in all four. A command with
// further causes of failure spells out its own entry for 1.
const HelpEntry kExitModuleFailed = {
    "1", N_("the module could not be loaded, lacks an export or reported a failure, or "
            "standard output could not be written")};
// The password and help commands replace this one, since their status 2 has cases worth naming.
const HelpEntry kExitUsage = {"2", N_("a usage error")};

}  // namespace

// The fields are given by position, so an unused list still needs its {}: icon has two, for
// options and notes. Where the builds differ, a piece stands twice, once kWithoutHistory and once
// kWithHistory, and exactly one is printed; edit both together. A usage form must not be empty,
// because Usage reads its first word. The order here is that of the overview, where the longest
// name, check-all, puts the summaries at column 2 + 9 + 2 = 13. The vectors are filled during
// static initialisation, so no other file's static initialiser may ask for help.
const std::vector<CommandHelpTexts> kCommandHelp = {
    {"info",
     N_("the module's name, identifier and description"),
     Shown::kAlways,
     {{"{program} info [--json]"}},
     {{N_("The module's name, identifier and description (GetModuleInfo).")}},
     {kJsonObject},
     {},
     {kExitSuccess, kExitModuleFailed, kExitUsage}},
    {"hints",
     N_("the login and password field hints, the password-recovery page"),
     Shown::kAlways,
     {{"{program} hints [--json]"}},
     {{N_("The hints for the login and password fields and the address of the "
          "password-recovery page (GetModuleHints).")}},
     {kJsonObject},
     {},
     {kExitSuccess, kExitModuleFailed, kExitUsage}},
    {"menu",
     N_("the context menu with its command ids (Windows only)"),
     Shown::kAlways,
     {{"{program} menu [--json]"}},
     {{N_("The module's context menu tree with the ids of its commands, for pay ID "
          "(GetModuleMenu). Only a build with a window system (Windows) has a menu; the "
          "others say so.")}},
     {kJsonObject},
     {},
     {kExitSuccess,
      {"1", N_("this build has no window system, or the module could not be loaded, lacks an "
               "export or reported a failure, or standard output could not be written")},
      kExitUsage}},
    {"pay",
     N_("runs a menu command: 40001 to 40007 open a payment page"),
     Shown::kAlways,
     {{"{program} pay ID [--json]"}},
     {{N_("Runs menu command ID (ProcessContextMenuCommand): 40001 to 40007 open a payment "
          "page in the browser. ID is a decimal number from 0 to 4294967295; the output names "
          "the command's caption in the module's menu, where it has one.")}},
     {kJsonObject},
     {},
     {kExitSuccess, kExitModuleFailed, kExitUsage}},
    {"signin",
     N_("the address and form data that sign an account in"),
     Shown::kAlways,
     {{"{program} signin LOGIN [PASSWORD] [--password-stdin] [--json]"}},
     {{N_("The address and form data that sign LOGIN in to the personal-account pages "
          "(GetAccountURLAndPostData), with the password's value masked.")}},
     {kPasswordStdin, kJsonObject},
     {kPasswords, kNoPasswordShown, kCodePage},
     {kExitSuccess, kExitModuleFailed, kExitUsage}},
    {"icon",
     N_("saves the module's icon as an .ico file (Windows only)"),
     Shown::kAlways,
     {{"{program} icon FILE.ico"}},
     {{N_("Saves the module's 16x16 icon, its 32-bit image and mask, as the icon file "
          "FILE.ico (GetModuleIcon). Only a build with a window system (Windows) has an icon; "
          "the others say so.")}},
     {},
     {},
     {{"0", N_("the icon was saved")},
      {"1", N_("this build has no window system, the icon was not saved, or the module could "
               "not be loaded, lacks an export or gave no icon")},
      kExitUsage}},
    {"check",
     N_("one balance check of an account"),
     Shown::kAlways,
     {{"{program} check LOGIN [PASSWORD] [--password-stdin | --password-command CMD] "
       "[--json]",
       Shown::kWithoutHistory},
      {"{program} check LOGIN [PASSWORD] [--password-stdin | --password-command CMD] "
       "[--json] [--record [--history PATH]]",
       Shown::kWithHistory}},
     {{N_("One balance check (GetAccountState): the balance, the overdraft, the two further "
          "amounts (active and minutes), the tariff with its tariff days and tariff days left "
          "(-1: not given), or the module's error text.")}},
     {kPasswordStdin, kPasswordCommand, kJsonObject, kRecord, kHistoryPath},
     {kPasswords, kStoredPasswords, kNoPasswordShown, kCodePage},
     {{"0", N_("the check succeeded")},
      {"1", N_("the check failed (its error text says why), no password could be had (the "
               "password command failed, {store} could not be used), the module could not be "
               "loaded or lacks an export, or standard output could not be written"),
       Shown::kWithoutHistory},
      {"1", N_("the check failed (its error text says why), no password could be had (the "
               "password command failed, {store} could not be used), the module could not be "
               "loaded or lacks an export, the history could not be used, or standard output "
               "could not be written"),
       Shown::kWithHistory},
      kExitUsage}},
    {"check-all",
     N_("checks every account of a file, several at once"),
     Shown::kAlways,
     {{"{program} check-all FILE [--jobs N] [--json | --prometheus] [--output FILE] "
       "[--min-balance AMOUNT] [--password-command CMD]"},
      {"{program} check-all FILE --record [--min-days N] [--history PATH] [...]",
       Shown::kWithHistory}},
     {{N_("Checks every account of FILE, several at once, and writes one result an account in "
          "the order of FILE: a table, JSON Lines or Prometheus text.")},
      {N_("FILE holds LOGIN<TAB>PASSWORD lines in UTF-8, or LOGIN lines whose password comes "
          "from --password-command or else from {store} ('{program} password set LOGIN'); "
          "blank lines and lines that begin with # are skipped. An account whose password "
          "cannot be had fails alone, and says why.")},
      {kAccountsFileRule},
      {N_("The table's status is \"ok\" when there is nothing to say; else the module's error "
          "text, or what needs looking at: \"balance below AMOUNT\" (--min-balance)."),
       Shown::kWithoutHistory},
      {N_("The table's status is \"ok\" when there is nothing to say; else the module's error "
          "text, or what needs looking at: \"balance below AMOUNT\" (--min-balance), "
          "\"money runs out in N days\", \"money runs out today\" or \"money has run out\" "
          "(--min-days)."),
       Shown::kWithHistory}},
     {{"--jobs N", N_("check N accounts at once, 1 to 64 (default 4)")},
      {"--json", N_("JSON Lines instead of the table: for each account the object of check "
                    "--json, with \"login\" and \"seconds\" added")},
      {"--prometheus",
       N_("write the Prometheus text format, for node_exporter's textfile collector")},
      {"--output FILE",
       N_("write to a new file beside FILE and rename it over FILE once it is whole")},
      {"--min-balance AMOUNT", N_("mark the accounts whose balance is below AMOUNT (e.g. 100 or "
                                  "12.50), and exit with 3 when that is all that is wrong")},
      kPasswordCommand,
      kRecord,
      {"--min-days N", N_("with --record: mark the accounts whose money runs out within N days, "
                          "and exit with 3 when that is all that is wrong"),
       Shown::kWithHistory},
      kHistoryPath},
     {kNoPasswordShown},
     {{"0", N_("every check succeeded")},
      {"1", N_("a check or a line of FILE failed, FILE could not be read or was refused, the "
               "module could not be loaded, or the output could not be written"),
       Shown::kWithoutHistory},
      {"1", N_("a check or a line of FILE failed, FILE could not be read or was refused, the "
               "module could not be loaded, the output could not be written, or the history "
               "could not be used"),
       Shown::kWithHistory},
      kExitUsage,
      {"3", N_("every check succeeded, but a balance is below --min-balance"),
       Shown::kWithoutHistory},
      {"3", N_("every check succeeded, but a balance is below --min-balance or an account's "
               "money runs out within --min-days"),
       Shown::kWithHistory}}},
    {"password",
     N_("stores, removes or lists the passwords kept in {store}"),
     Shown::kAlways,
     {{"{program} password set LOGIN [--password-stdin] [--json]"},
      {"{program} password delete LOGIN [--json]"},
      {"{program} password list [--json]"}},
     {{N_("set stores a password for LOGIN in {store}: asked twice without echo, or read with "
          "--password-stdin. check LOGIN, and a line of a check-all FILE that holds LOGIN "
          "alone, then need no password.")},
      {N_("delete removes the password stored for LOGIN; list prints the logins that have one "
          "stored, one a line, never a password.")},
      {"{storeNote}"}},
     {kPasswordStdin, {"--json", N_("print one JSON object instead of text")}},
     {kNoPasswordShown},
     {kExitSuccess,
      {"1", N_("{store} could not be used (none running, or locked with nobody to unlock it), "
               "there was no password stored to delete, the two passwords typed differ, or "
               "standard output could not be written")},
      {"2", N_("a usage error, also an empty password or one that the module's code page "
               "cannot hold")}}},
    {"history",
     N_("the recorded balances, and the day the money runs out"),
     Shown::kWithHistory,
     {{"{program} history [LOGIN...] [--json] [--svg FILE] [--history PATH]"},
      {"{program} history --logins [--history PATH]"}},
     {{N_("For each recorded account, or each LOGIN: the last balance and when it was seen, "
          "the money spent a day over the last 30 days, and the day on which balance plus "
          "overdraft reaches zero at that rate, with the days to it; or why there is none "
          "(\"no spending\", \"not enough history\").")},
      {N_("It only reads the history, which check-all --record keeps.")}},
     {{"--json", N_("JSON Lines instead of the table: one object an account, with its login, "
                    "balance, overdraft, tariff, seen, readings, forecast, ratePerDay, runOut "
                    "and daysLeft")},
      {"--svg FILE", N_("also draw the balances and the forecast as an SVG chart into FILE")},
      {"--logins", N_("print only the logins that the history holds, one a line (for shell "
                      "completion)")},
      kHistoryPath},
     {},
     {kExitSuccess,
      {"1", N_("there is no history yet or it cannot be read, a LOGIN has no checks recorded, "
               "the chart could not be written, or standard output could not be written")},
      kExitUsage}},
    {"help",
     N_("a command's synopsis, options and exit status"),
     Shown::kAlways,
     {{"{program} help [COMMAND]"}},
     {{N_("Without COMMAND: the commands and the common options, as --help gives them; with "
          "one: that command's synopsis, options and exit status, as COMMAND --help gives "
          "them.")}},
     {},
     {},
     {kExitSuccess, {"1", N_("standard output could not be written")},
      {"2", N_("an unknown COMMAND, or more than one")}}},
};

}  // namespace host
