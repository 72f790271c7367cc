#ifndef ZUNT_SYSTEMVERSION_H
#define ZUNT_SYSTEMVERSION_H

#include <QString>

namespace zunt {

/** The installed system's version identifiers; a value that could not be found is empty. */
struct SystemVersionInfo
{
    QString osVersion;
    QString updateVersion;
    QString milestone;
    QString buildId;
};

/**
 * Reads the system's version identifiers afresh from the version files the
 * distribution lays down. Never fails and logs nothing: a missing,
 * unreadable or malformed source leaves its field empty.
 */
SystemVersionInfo getSystemVersion();

} // namespace zunt

#endif
