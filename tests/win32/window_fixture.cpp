/*
 * Runs the viewer's window inside the test process, with dialogs that answer from a list prepared
 * by the test or with those the test passes in. WindowFixture builds the window and its logic and
 * connects them; AnswerWithSampleTable must prepare the files and the dialog's answer before
 * Form_Load asks for them, which OpenSampleTable does in one call. The free functions then press
 * keys and read back rows, texts, places and pictures. CutseqListJson gets a listing of a table
 * from the separate cutseq program, for comparison with what the window shows.
 */
#include "tests/win32/window_fixture.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "common/text.h"
#include "common/utf16_text.h"
#include "objectid/objectid.h"
#include "settings/settings_mod.h"
#include "tests/win32/system_dialogs.h"
#include "testsupport/table_builder.h"
#include "testsupport/window_samples.h"

namespace quindle::testing {

std::optional<std::filesystem::path> ScriptedFileDialog::ShowOpen(
    std::string_view filter, const std::filesystem::path& initialName, WindowHandle owner) {
  return Next({std::string(filter), initialName, owner, false});
}

std::optional<std::filesystem::path> ScriptedFileDialog::ShowSave(
    std::string_view filter, const std::filesystem::path& initialName, WindowHandle owner) {
  return Next({std::string(filter), initialName, owner, true});
}

// The showing is recorded before an answer is looked for, so an unexpected one is recorded too. An
// empty path in the list stands for a cancelled dialog and gives none, as a missing answer does,
// but without failing the test.
std::optional<std::filesystem::path> ScriptedFileDialog::Next(Shown shown) {
  shown_.push_back(std::move(shown));
  if (answers_.empty()) {
    ADD_FAILURE() << "the file dialog was shown more often than the test expected";
    return std::nullopt;
  }
  std::filesystem::path answer = answers_.front();
  answers_.pop_front();
  if (answer.empty()) return std::nullopt;
  return answer;
}

// Answers are captions, the result is the button's index: with buttons "Yes" and "No", the answer
// "No" gives 1. Where no answer is left or none matches, the test fails and the last button is
// taken, or 0 without buttons, so that the caller can go on. An answer that does not match is used
// up all the same.
std::size_t ScriptedMessages::Ask(std::string_view text, std::string_view title,
                                  const std::vector<std::string_view>& buttons,
                                  WindowHandle owner) {
  Message asked{std::string(text), std::string(title), owner, {}};
  for (const std::string_view button : buttons) asked.buttons.emplace_back(button);
  messages_.push_back(asked);
  if (answers_.empty()) {
    ADD_FAILURE() << "a question was asked that the test did not expect: " << text;
    return buttons.empty() ? 0 : buttons.size() - 1;
  }
  const std::string answer = answers_.front();
  answers_.pop_front();
  const auto found = std::find(asked.buttons.begin(), asked.buttons.end(), answer);
  if (found == asked.buttons.end()) {
    ADD_FAILURE() << "the question has no button " << answer;
    return buttons.empty() ? 0 : buttons.size() - 1;
  }
  return static_cast<std::size_t>(found - asked.buttons.begin());
}

WindowFixture::WindowFixture(Win32FileDialog& fileDialog, Win32MessageBoxes& messageBoxes)
    : window(std::make_unique<Win32Window>(fileDialog, messageBoxes)),
      logic(std::make_unique<Quindle_Frm>(store, *window, program.path())) {
  // Events are connected last, once both objects exist.
  window->SendEventsTo(*logic);
}

WindowFixture::~WindowFixture() {
  // A window closed by the test asked the thread to quit; that request must not reach the next
  // test's dialogs.
  window.reset();
  // With no window given, PeekMessageW takes messages for the whole thread, the quit request
  // included. The window is destroyed first so that what its end leaves in the queue is cleared as
  // well.
  MSG message{};
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
}

void WindowFixture::UseSampleObjectIds() {
  const std::filesystem::path file = data / kObjectIdFileName;
  WriteFileBytes(file, SampleObjectIdFile());
  // A failed ASSERT leaves only this function: AnswerWithSampleTable would still go on to write
  // its table, with the test already marked as failed.
  ASSERT_EQ(StoreObjectIdFilePath(store, TextFromPath(file)), 0);
}

void WindowFixture::AnswerWithSampleTable(bool package) {
  UseSampleObjectIds();
  const Bytes table = SampleTable();
  // The package wraps the same table, so both forms should lead to the same rows.
  dialog.Answer(package ? WriteData("cutseq.pak", PackageOf(table, 9))
                        : WriteData("cutseq.bin", table));
}

void WindowFixture::OpenSampleTable(bool package) {
  AnswerWithSampleTable(package);
  ASSERT_EQ(logic->Form_Load(), LoadOutcome::Shown);
  Pump();
}

std::filesystem::path WindowFixture::WriteData(const std::string& name, const Bytes& bytes) {
  std::filesystem::path file = data / name;
  WriteFileBytes(file, bytes);
  return file;
}

nlohmann::json CutseqListJson(const std::filesystem::path& file) {
  // The listing goes to a file of its own beside the table: a pipe would have to be read while
  // the program writes. The program has no console, which under Wine would bring up a process
  // that holds the file for a while after the program has ended.
  const std::filesystem::path listing = file.parent_path() / (file.filename().wstring() + L".json");
  // The child can use the handle only if it is marked inheritable here and CreateProcessW is also
  // told to inherit handles. Sharing for reading and deletion lets the listing be read and removed
  // even while another process has it open.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE out = ::CreateFileW(listing.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                             &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "cannot write " << listing;
    return nullptr;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out;
  startup.hStdError = out;
  const std::filesystem::path cutseq(QUINDLE_CUTSEQ_PATH);
  std::wstring commandLine = CommandLineOf(cutseq, {L"list", file.wstring(), L"--json"});
  PROCESS_INFORMATION process{};
  const bool started =
      ::CreateProcessW(cutseq.c_str(), commandLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS,
                       nullptr, nullptr, &startup, &process) != 0;
  ::CloseHandle(out);
  if (!started) {
    ADD_FAILURE() << "cutseq did not start";
    return nullptr;
  }
  ::CloseHandle(process.hThread);
  // The status starts as a failure, so a program stopped after 60 seconds is reported like one
  // that failed.
  DWORD status = 1;
  if (::WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
    ::GetExitCodeProcess(process.hProcess, &status);
  } else {
    ::TerminateProcess(process.hProcess, 1);
  }
  ::CloseHandle(process.hProcess);
  // Standard error goes to the same file, so on failure this text holds the program's messages; it
  // is read before the file is removed.
  const std::string printed = ReadFileBytes(listing);
  std::filesystem::remove(listing);
  if (status != 0) {
    ADD_FAILURE() << "cutseq list failed: " << printed;
    return nullptr;
  }
  // With exceptions turned off, text that is not JSON gives a discarded value, whereas the
  // failures above give a null one.
  return nlohmann::json::parse(printed, nullptr, false);
}

std::string WindowText(HWND window) {
  // The length leaves out the terminating zero, which GetWindowTextW needs room for; its result
  // then cuts the text to what was copied.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return TextFromWide(text);
}

std::vector<std::string> Rows(HWND list) {
  std::vector<std::string> rows;
  for (const std::wstring& row : ListRows(list)) rows.push_back(TextFromWide(row));
  return rows;
}

int SelectedRow(HWND list) { return static_cast<int>(::SendMessageW(list, LB_GETCURSEL, 0, 0)); }

void PressKey(WindowFixture& fixture, WPARAM key) {
  // GetFocus sees only windows of the calling thread, so the window must belong to the test's
  // thread; the posted key is handled when Pump runs.
  PostKey(::GetFocus(), key);
  fixture.Pump();
}

namespace {

// Changes the calling thread's own key table, which GetKeyState reads, not the real keyboard. The
// whole table is read first so that the other keys keep their state. The high bit means down;
// writing 0 also clears the toggle bit.
void SetKeyDown(BYTE key, bool down) {
  BYTE state[256] = {};
  ::GetKeyboardState(state);
  constexpr BYTE kDown = 0x80;
  state[key] = down ? kDown : 0;
  ::SetKeyboardState(state);
}

}  // namespace

// The key counts as down while this object lives, so its scope must enclose the PressKey calls
// that need it.
HeldKey::HeldKey(BYTE key) : key_(key) { SetKeyDown(key_, true); }
HeldKey::~HeldKey() { SetKeyDown(key_, false); }

// The rectangle is converted as two points, from screen coordinates to other's client area: a left
// top corner at (110, 220) becomes (10, 20) where that area starts at (100, 200).
RECT PlaceIn(HWND window, HWND other) {
  RECT place{};
  ::GetWindowRect(window, &place);
  ::MapWindowPoints(HWND_DESKTOP, other, reinterpret_cast<POINT*>(&place), 2);
  return place;
}

RECT PlaceInParent(HWND window) { return PlaceIn(window, ::GetParent(window)); }

namespace {

// A picture of window's client area, drawn into a bitmap by draw.
template <typename Draw>
Picture PictureOf(HWND window, Draw draw) {
  Picture picture;
  RECT client{};
  ::GetClientRect(window, &client);
  picture.width = client.right;
  picture.height = client.bottom;
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = picture.width;
  format.bmiHeader.biHeight = -picture.height;  // top row first
  format.bmiHeader.biPlanes = 1;
  // With 32 bits a pixel the rows need no padding, so the loop below can run through them as one
  // array of width times height.
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC windowDc = ::GetDC(window);
  HDC memory = ::CreateCompatibleDC(windowDc);
  HBITMAP bitmap = ::CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) {
    ::DeleteDC(memory);
    ::ReleaseDC(window, windowDc);
    // The size goes back to zero to agree with the empty luminance.
    picture.width = picture.height = 0;
    return picture;
  }
  // The former bitmap is kept to be selected again at the end, as a bitmap still selected into a
  // context cannot be deleted.
  HGDIOBJ before = ::SelectObject(memory, bitmap);
  draw(memory, windowDc, picture.width, picture.height);
  ::GdiFlush();
  // GDI may hold drawing calls back in a batch, so the flush has to come before the pixels are
  // read directly.
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  for (int i = 0; i < picture.width * picture.height; ++i) {
    const std::uint32_t pixel = pixels[i];
    const int red = static_cast<int>((pixel >> 16) & 0xFF);
    const int green = static_cast<int>((pixel >> 8) & 0xFF);
    const int blue = static_cast<int>(pixel & 0xFF);
    // The weights add up to 1000, so the result stays within 0 to 255: white gives 255, pure red
    // 299 * 255 / 1000 = 76.
    picture.luminance.push_back((299 * red + 587 * green + 114 * blue) / 1000);
  }
  ::SelectObject(memory, before);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(window, windowDc);
  return picture;
}

}  // namespace

// Asks the window to draw itself and its background into the bitmap, so the result does not depend
// on what covers it on the screen.
Picture PaintedPicture(HWND window) {
  return PictureOf(window, [window](HDC memory, HDC, int, int) {
    ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory),
                   PRF_CLIENT | PRF_ERASEBKGND);
  });
}

// Copies what is already on the window's surface instead of asking for a new drawing, so painting
// still due must be done before the call.
Picture ScreenPicture(HWND window) {
  return PictureOf(window, [](HDC memory, HDC windowDc, int width, int height) {
    ::BitBlt(memory, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
  });
}

}  // namespace quindle::testing
