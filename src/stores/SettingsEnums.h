/*
 * Ties four preference enums to the texts they are stored under. Each table lists its texts in the
 * order of the enumerators, and the same table serves both directions: rawValue() turns an
 * enumerator into its text, while the FromRawValue functions turn a stored text back into an
 * optional enumerator.
 */
#pragma once

#include "stores/EnumNames.h"

#include <optional>

// The colour themes.
enum class ThemeID { standard, aurora, ocean, twilight, ember, forest };
enum class AppAppearance { system, light, dark };
// The presentation of the media stage.
enum class MediaLayout { list, grid };
// How a newly mounted card is offered for import.
enum class ImportPromptStyle { notification, panel };

// The names these are stored under.
namespace SettingsValues {

// The texts carry no enumerator beside them, so position alone pairs them: standard comes first
// and is stored as "default". A new theme needs its text at the matching place and the count
// raised from 6.
inline constexpr EnumNames<ThemeID, 6> themeNames{{"default", "aurora", "ocean", "twilight", "ember", "forest"}};
inline constexpr EnumNames<AppAppearance, 3> appearanceNames{{"system", "light", "dark"}};
inline constexpr EnumNames<MediaLayout, 2> mediaLayoutNames{{"list", "grid"}};
inline constexpr EnumNames<ImportPromptStyle, 2> promptStyleNames{{"notification", "panel"}};

inline QString rawValue(ThemeID id) { return themeNames.name(id); }
inline std::optional<ThemeID> themeFromRawValue(const QString &raw) { return themeNames.value(raw); }
inline QString rawValue(AppAppearance appearance) { return appearanceNames.name(appearance); }
inline std::optional<AppAppearance> appearanceFromRawValue(const QString &raw) { return appearanceNames.value(raw); }
inline QString rawValue(MediaLayout layout) { return mediaLayoutNames.name(layout); }
inline QString rawValue(ImportPromptStyle style) { return promptStyleNames.name(style); }
inline std::optional<ImportPromptStyle> promptStyleFromRawValue(const QString &raw) { return promptStyleNames.value(raw); }

} // namespace SettingsValues
