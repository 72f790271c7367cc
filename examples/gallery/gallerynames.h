// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef ZUNT_GALLERYNAMES_H
#define ZUNT_GALLERYNAMES_H

// The object names of what the gallery shows, for the programs that look
// at it from outside (its smoke test, accessibility tools).
namespace gallery {
constexpr const char *ColourLabel = "colourLabel";
constexpr const char *ShortenedLabel = "shortenedLabel";
// Panels are named "panel-<radius>-<colour role>", e.g. "panel-12-Highlight".
constexpr const char *PanelPrefix = "panel-";
constexpr const char *Score = "score";
constexpr const char *ScoreValue = "scoreValue";
constexpr const char *FontSize = "fontSize";
constexpr const char *FontSizeSample = "fontSizeSample";
constexpr const char *OsVersion = "osVersion";
constexpr const char *UpdateVersion = "updateVersion";
constexpr const char *Milestone = "milestone";
constexpr const char *BuildId = "buildId";
} // namespace gallery

#endif
