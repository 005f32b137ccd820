#include "win32/menus.h"

#include <vector>

#include "common/utf16_text.h"

// Last: its macros take names that the headers above use.
#include <windows.h>

namespace quindle {
namespace {

// Above the identifiers of the window's controls (win32_window.cpp) and of the system's dialog
// keys.
constexpr int kFirstCommandId = 1000;

struct NamedKey {
  std::string_view name;
  std::uint16_t virtualKey;
};

// The keys of the portable form that are named by a word.
constexpr std::array<NamedKey, 8> kNamedKeys{{{"Ins", VK_INSERT},
                                              {"Del", VK_DELETE},
                                              {"Up", VK_UP},
                                              {"Down", VK_DOWN},
                                              {"Left", VK_LEFT},
                                              {"Right", VK_RIGHT},
                                              {"Home", VK_HOME},
                                              {"End", VK_END}}};

std::optional<std::uint16_t> VirtualKeyOf(std::string_view name) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.name == name) return key.virtualKey;
  }
  // A letter or a digit is its own virtual key.
  if (name.size() == 1 &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) {
    return static_cast<std::uint16_t>(name[0]);
  }
  constexpr int kFunctionKeys = 24;
  if (name.size() >= 2 && name[0] == 'F') {
    int number = 0;
    for (const char digit : name.substr(1)) {
      if (digit < '0' || digit > '9') return std::nullopt;
      number = number * 10 + (digit - '0');
    }
    if (number >= 1 && number <= kFunctionKeys) {
      return static_cast<std::uint16_t>(VK_F1 + number - 1);
    }
  }
  return std::nullopt;
}

std::size_t TableOf(Control control) {
  switch (control) {
    case Control::CutSceneList:
      return 1;
    case Control::Actors:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

std::optional<CommandKey> ParseCommandKey(std::string_view text) {
  CommandKey key;
  while (true) {
    const std::size_t plus = text.find('+');
    // A '+' at the end is the key itself.
    if (plus == std::string_view::npos || plus + 1 == text.size()) break;
    const std::string_view modifier = text.substr(0, plus);
    if (modifier == "Ctrl") {
      key.control = true;
    } else if (modifier == "Shift") {
      key.shift = true;
    } else if (modifier == "Alt") {
      key.alt = true;
    } else {
      return std::nullopt;
    }
    text.remove_prefix(plus + 1);
  }
  const std::optional<std::uint16_t> virtualKey = VirtualKeyOf(text);
  if (!virtualKey) return std::nullopt;
  key.virtualKey = *virtualKey;
  return key;
}

int CommandId(EditCommand command) { return kFirstCommandId + static_cast<int>(command); }

std::optional<EditCommand> CommandOfId(int id) {
  for (const EditCommandEntry& entry : kEditCommands) {
    if (CommandId(entry.command) == id) return entry.command;
  }
  return std::nullopt;
}

std::wstring MenuItemText(const EditCommandEntry& entry) {
  std::wstring text = WideFromText(entry.caption);
  if (!entry.keys.front().empty()) text += L'\t' + WideFromText(entry.keys.front());
  return text;
}

bool OfferedIn(const EditCommandEntry& entry, Control list) {
  return list == Control::CutSceneList ? entry.inCutSceneMenu : entry.inActorMenu;
}

CommandKeys::CommandKeys() {
  std::array<std::vector<ACCEL>, 3> keys;
  for (const EditCommandEntry& entry : kEditCommands) {
    for (const std::string_view name : entry.keys) {
      const std::optional<CommandKey> key = name.empty() ? std::nullopt : ParseCommandKey(name);
      if (!key) continue;
      BYTE flags = FVIRTKEY;
      if (key->control) flags |= FCONTROL;
      if (key->shift) flags |= FSHIFT;
      if (key->alt) flags |= FALT;
      keys[TableOf(entry.keysWorkIn)].push_back(
          ACCEL{flags, key->virtualKey, static_cast<WORD>(CommandId(entry.command))});
    }
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!keys[i].empty()) {
      tables_[i] = ::CreateAcceleratorTableW(keys[i].data(), static_cast<int>(keys[i].size()));
    }
  }
}

CommandKeys::~CommandKeys() {
  for (HACCEL table : tables_) {
    if (table != nullptr) ::DestroyAcceleratorTable(table);
  }
}

bool CommandKeys::Translate(WindowHandle window, Control keysFor, WindowMessage& message) const {
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  const std::size_t own = TableOf(keysFor);
  if (own != 0 && tables_[own] != nullptr &&
      ::TranslateAcceleratorW(window, tables_[own], &message))
    return true;
  return tables_[0] != nullptr && ::TranslateAcceleratorW(window, tables_[0], &message);
}

}  // namespace quindle
