// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef ZUNT_SYSTEMVERSION_H
#define ZUNT_SYSTEMVERSION_H

/**
 * \file systemversion.h
 * The installed system's version identifiers, as the distribution and its
 * update tool record them.
 */

#include <zunt/zunt_export.h>

#include <QString>

namespace zunt {

/**
 * The installed system's version identifiers; a value that could not be
 * found is empty.
 *
 * \sa getSystemVersion()
 * \headerfile systemversion.h <zunt/systemversion.h>
 */
struct SystemVersionInfo
{
    /**
     * The system's version: \c os_version in the \c [SYSTEM] section of
     * /etc/varnel-version/varnel-system-version.conf, or, when that is empty
     * or missing, \c VARNEL_RELEASE_ID in /etc/os-release (surrounding
     * quotes removed).
     */
    QString osVersion;
    /**
     * The installed update: \c update_version in the \c [SYSTEM] section of
     * /etc/varnel-version/varnel-system-version.conf, or, when that is empty
     * or missing, the \c version member of the update tool's description
     * varnel-update-desktop-system.json. Of the description's two copies,
     * under /usr/share/varnel-update-desktop-config/config/ and then
     * .../data/, only the first that exists is read, even when it turns out
     * unreadable; a member that is not a string counts as missing.
     */
    QString updateVersion;
    /** The milestone: \c milestone in the \c [dist] section of /etc/.maviinfo. */
    QString milestone;
    /**
     * The build: the first line of /etc/varnel-build that contains
     * <tt>buildid:</tt> (in that case), with every <tt>buildid:</tt> removed
     * and blanks trimmed. Such a line ends the search even when nothing is
     * left of it. A line's text ends at a NUL byte, bytes that are not UTF-8
     * read as U+FFFD, and of a line longer than 64 KiB only the first 64 KiB
     * are looked at.
     */
    QString buildId;
};

/**
 * Reads the system's version identifiers afresh from the version files the
 * distribution lays down.
 *
 * Never fails and logs nothing: a missing, unreadable or malformed source
 * leaves its field empty. Only regular files are read (links to them are
 * followed); a directory, FIFO, device or dangling link in a file's place
 * counts as missing, so the call never waits on a pipe. An INI or JSON file
 * larger than 4 MiB counts as unreadable, as does JSON that does not parse
 * or whose top level is not an object.
 *
 * INI files are read with QSettings: Qt 5 takes their bytes as Latin-1
 * unless the file begins with a UTF-8 byte order mark, Qt 6 as UTF-8;
 * escapes such as <tt>\\x6784</tt> read the same with both.
 *
 * Nothing is cached: each call reads the files again. It blocks while it
 * reads up to five local files, with no time limit of its own; the build
 * file is read line by line up to its first line with the marker. It keeps
 * no state and may be called from any thread.
 *
 * \return the identifiers found; each one that was not found is an empty
 *         string
 */
ZUNT_EXPORT SystemVersionInfo getSystemVersion();

} // namespace zunt

#endif
