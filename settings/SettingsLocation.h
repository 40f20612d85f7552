#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Where the settings file lives. Beside the executable, as a portable program keeps it,
// when it is there already or can be made there, unless the executable is under /usr;
// otherwise, as for a program installed system-wide, in the user's configuration folder
// ($XDG_CONFIG_HOME/WiiQuibo, by default ~/.config/WiiQuibo), which the first save creates.
namespace wq::settings {

inline constexpr std::string_view kSettingsFileName = "WiiQuibo_MK.ini";
inline constexpr std::string_view kConfigFolderName = "WiiQuibo";

// What the choice depends on.
struct SettingsLocationFacts {
  std::filesystem::path executableDir;  // empty when unknown
  bool fileBesideExecutable = false;    // executableDir holds the settings file
  bool executableDirWritable = false;   // the user may make files in executableDir
  std::string xdgConfigHome;            // $XDG_CONFIG_HOME; empty when unset
  std::string home;                     // the user's home folder; empty when unknown
};

// Whether `directory` (a full path) is /usr or inside it, /usr/local included. Nothing is
// written there, however writable it is.
bool IsUnderUsr(const std::filesystem::path& directory);

// The settings file's full path for these facts. Empty only when no configuration folder is
// known and the executable's directory is unknown or under /usr.
std::filesystem::path ChooseSettingsPath(const SettingsLocationFacts& facts);

// The facts for an executable at `executablePath` (a full path), with the given values of
// $XDG_CONFIG_HOME and of the home folder; looks at the file system only.
SettingsLocationFacts SettingsLocationFactsFor(const std::filesystem::path& executablePath,
                                               std::string xdgConfigHome, std::string home);

// The settings file of this process: its executable, its environment ($XDG_CONFIG_HOME,
// $HOME, else the user's password entry) and the file system as they are now.
std::filesystem::path SettingsFilePath();

}  // namespace wq::settings
