#include "host/pagerules/downloadfailures.h"

#include <cerrno>

namespace host {

namespace {

// Chromium's codes (components/download's interrupt reasons), which the engine hands on as
// they are.
enum Reason {
    FileFailed = 1,
    FileAccessDenied = 2,
    FileNoSpace = 3,
    FileNameTooLong = 5,
    FileTooLarge = 6,
    FileVirusInfected = 7,
    FileTransientError = 10,
    FileBlocked = 11,
    FileSecurityCheckFailed = 12,
    FileTooShort = 13,
    FileHashMismatch = 14,
    FileSameAsSource = 15,
    NetworkFailed = 20,
    NetworkTimeout = 21,
    NetworkDisconnected = 22,
    NetworkServerDown = 23,
    NetworkInvalidRequest = 24,
    ServerFailed = 30,
    ServerNoRange = 31,
    ServerBadContent = 33,
    ServerUnauthorized = 34,
    ServerCertProblem = 35,
    ServerForbidden = 36,
    ServerUnreachable = 37,
    ServerContentLengthMismatch = 38,
    ServerCrossOriginRedirect = 39,
    UserCanceled = 40,
    UserShutdown = 41,
    Crash = 50,
};

} // namespace

QString downloadFailure(int reason)
{
    switch (reason) {
    case DownloadFileRemoved:
        return QStringLiteral("The file was removed before the download was complete.");
    case FileFailed:
        return QStringLiteral("The file could not be written.");
    case FileAccessDenied:
        return QStringLiteral("The folder may not be written to.");
    case FileNoSpace:
        return QStringLiteral("There is not enough free space on the disk.");
    case FileNameTooLong:
        return QStringLiteral("The file's name or its folder's path is too long.");
    case FileTooLarge:
        return QStringLiteral("The file is too large for the disk's file system.");
    case FileVirusInfected:
        return QStringLiteral("A virus scanner found a virus in the file.");
    case FileTransientError:
        return QStringLiteral("The file could not be written for a moment (in use, or too many "
                              "files open).");
    case FileBlocked:
        return QStringLiteral("The computer's policy blocks the file.");
    case FileSecurityCheckFailed:
        return QStringLiteral("The file's safety check failed.");
    case FileTooShort:
    case FileHashMismatch:
        return QStringLiteral("What was downloaded before does not match the rest of the file.");
    case FileSameAsSource:
        return QStringLiteral("The file would have replaced the file it comes from.");
    case NetworkFailed:
        return QStringLiteral("The network failed.");
    case NetworkTimeout:
        return QStringLiteral("The network did not answer in time.");
    case NetworkDisconnected:
        return QStringLiteral("The network connection was lost.");
    case NetworkServerDown:
        return QStringLiteral("The server went down.");
    case NetworkInvalidRequest:
        return QStringLiteral("The address cannot be downloaded.");
    case ServerFailed:
        return QStringLiteral("The server failed.");
    case ServerNoRange:
        return QStringLiteral("The server cannot go on from where the download stopped.");
    case ServerBadContent:
        return QStringLiteral("The server does not have the file.");
    case ServerUnauthorized:
        return QStringLiteral("The server did not let the file be downloaded without signing in.");
    case ServerCertProblem:
        return QStringLiteral("The server's certificate has a problem.");
    case ServerForbidden:
        return QStringLiteral("The server forbids downloading the file.");
    case ServerUnreachable:
        return QStringLiteral("The server's answer was not a file.");
    case ServerContentLengthMismatch:
        return QStringLiteral("The server broke off before the whole file had come.");
    case ServerCrossOriginRedirect:
        return QStringLiteral("The server sent the download on to another site.");
    case UserCanceled:
        return QStringLiteral("The download was cancelled.");
    case UserShutdown:
        return QStringLiteral("The program was ending.");
    case Crash:
        return QStringLiteral("The program ended unexpectedly.");
    }
    return QStringLiteral("The download failed (reason %1).").arg(reason);
}

int downloadFailureOfFileError(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return FileNoSpace;
    case EACCES:
    case EPERM:
    case EROFS:
        return FileAccessDenied;
    case ENAMETOOLONG:
        return FileNameTooLong;
    case EFBIG:
        return FileTooLarge;
    case ENOENT:
        return DownloadFileRemoved;
    default:
        return FileFailed;
    }
}

} // namespace host
