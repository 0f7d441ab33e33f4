#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <sys/types.h>

// Runs a case of a test as another user of the machine, as a process of the test's own program:
// as root, whose engine runs without its sandbox, or as a normal user, whose engine runs with it.
// A test run as root makes the normal user quenzar1-test the first time (no home, no login
// shell) and leaves it for the next run; a test run as a normal user is that user.
namespace testsupport::otheruser {

struct Account
{
    QString name;
    uid_t uid = 0;
    gid_t gid = 0;
};

// The normal user, or why there is none here (the reason to skip).
QString normalAccount(Account &account);
// Root, or why the test cannot run as root.
QString rootAccount(Account &account);

// Set in the environment of the process that runs the case: the name of the case's function.
inline constexpr char CaseVariable[] = "QUENZAR1_OTHER_USER_CASE";

struct Run
{
    bool ranThrough = false; // ended by itself with exit code 0
    QString output; // its standard output and error
};

// Runs this test's program as the account with only that test function, in a HOME, TMPDIR and
// runtime folder of its own (gone again afterwards), with CaseVariable set, the environment
// given added, and waits up to timeout for it to end, the event loop turning meanwhile.
Run runCase(const Account &account, const QString &function,
    const QProcessEnvironment &environment = {}, int timeout = 180000);

} // namespace testsupport::otheruser
