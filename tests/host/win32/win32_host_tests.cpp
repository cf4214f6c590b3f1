// Tests of the Windows host, run under wine: pure rules in tables, the window
// class on a real (virtual) desktop, and two real starts of the program.

#include "console.h"
#include "dpi.h"
#include "engine.h"
#include "host_window.h"
#include "plugin_registrant.h"
#include "single_instance.h"
#include "theme.h"
#include "utf8.h"
#include "win32_window.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace orvela::host;

namespace {

// ---- a very small runner -------------------------------------------------

std::vector<std::string> g_failures;

// A failed check is added to g_failures and the test goes on, so one run can report several
// failures. It does not leave the test: where later lines need the checked value, the test must
// return by itself. The do/while (0) makes the macro one statement, so it also fits under an if
// without braces.
#define CHECK(cond)                                                                            \
    do {                                                                                       \
        if (!(cond))                                                                           \
            g_failures.push_back(std::string(#cond) + " (line " + std::to_string(__LINE__) +  \
                                 ")");                                                         \
    } while (0)

// The text in `what` is built inside the failing branch, so costly messages such as Hex(got) cost
// nothing when the check holds. It is wrapped in std::string, which lets callers pass either a
// literal or a std::string.
#define CHECK_MSG(cond, what)                                                                  \
    do {                                                                                       \
        if (!(cond))                                                                           \
            g_failures.push_back(std::string(what) + ": " #cond " (line " +                    \
                                 std::to_string(__LINE__) + ")");                              \
    } while (0)

// A test returns nothing; its result is what it leaves in g_failures, which main clears before
// each run.
struct TestCase {
    const char *name;
    void (*run)();
};

// Pumps this thread's messages until the condition holds or the time is up.
bool WaitFor(const std::function<bool()> &condition, DWORD timeoutMs = 5000)
{
    // The 64-bit tick count does not wrap in practice, so the end time can be compared directly.
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    for (;;) {
        MSG message;
        // The queue is emptied before the condition is tried, because windows of this thread
        // change state only when their messages are dispatched here. A plain sleep would leave
        // them frozen.
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        // The condition is tried before the clock, so it gets at least one try even with a timeout
        // of 0, and one last try after the final sleep.
        if (condition())
            return true;
        if (::GetTickCount64() >= end)
            return false;
        ::Sleep(20);
    }
}

std::string Hex(const std::string &bytes)
{
    // The loop takes each byte as unsigned char: a signed one such as 0xC3 would be widened to a
    // negative int and print as FFFFFFC3. Two digits and the terminator fit in the buffer of 4.
    std::ostringstream out;
    for (unsigned char c : bytes) {
        char buffer[4];
        std::snprintf(buffer, sizeof(buffer), "%02X", c);
        out << buffer;
    }
    return out.str();
}

// ---- fakes ---------------------------------------------------------------

UINT Dpi144(HMONITOR) { return 144; }
// Both fakes ignore the monitor, so the expected sizes do not depend on the scaling of the desktop
// the tests run on.
UINT Dpi96(HMONITOR) { return 96; }

// Reads the real registry, records what would go to the window manager.
class RecordingThemeApi final : public ThemeApi {
public:
    // This answer comes from the registry, so a test steers it through SetLightThemeValue before
    // it creates its window.
    std::optional<DWORD> ReadAppsUseLightTheme() const override
    {
        return SystemThemeApi().ReadAppsUseLightTheme();
    }
    void SetDarkTitleBar(HWND window, bool dark) const override
    {
        // The call is recorded first and then passed on, so the system call is exercised too, on a
        // real window handle.
        calls.push_back({window, dark});
        SystemThemeApi().SetDarkTitleBar(window, dark); // must not fail either
    }
    // Calls are kept in the order they came. The list is mutable because the interface method that
    // fills it is const. Windows reach this object through a plain pointer in WindowPlatform, so
    // the tests declare it before the window and it outlives it.
    mutable std::vector<std::pair<HWND, bool>> calls;
};

// No value means the registry entry is deleted, which is a different case from a stored 0: 0 asks
// for dark, a missing entry decides nothing.
void SetLightThemeValue(std::optional<DWORD> value)
{
    if (value) {
        ::RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightThemeValue,
                          REG_DWORD, &*value, sizeof(DWORD));
    } else {
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightThemeValue);
    }
}

// ---- pure rules ------------------------------------------------------------

void test_wide_to_utf8()
{
    struct Row {
        const wchar_t *input;
        std::string expected;
    };
    // A null pointer and an empty string both give an empty result. U+00EB becomes the two bytes
    // C3 AB, U+6771 the three bytes E6 9D B1. In the last row the escape \xD800 ends at the "t",
    // which is no hex digit, so the input really holds a surrogate without its partner.
    const Row rows[] = {
        {nullptr, ""},
        {L"", ""},
        {L"plain", "plain"},
        {L"Zo\u00EB", "Zo\xC3\xAB"},
        {L"\u6771\u4EAC", "\xE6\x9D\xB1\xE4\xBA\xAC"},
        {L"\U0001F600", "\xF0\x9F\x98\x80"},  // surrogate pair
        {L"bad\xD800tail", ""},               // lone surrogate is refused whole
    };
    for (const auto &row : rows) {
        const std::string got = WideToUtf8(row.input);
        CHECK_MSG(got == row.expected, "WideToUtf8 gave " + Hex(got));
    }
}

void test_command_line_split()
{
    struct Row {
        const wchar_t *commandLine;
        std::vector<std::string> expected;
    };
    // The program name is dropped, so a command line with nothing else gives an empty list. Quotes
    // group words and are removed, \" stays as a plain quote, and a bare "" is kept as an empty
    // argument instead of being skipped.
    const Row rows[] = {
        {L"OrvelaScheduler.exe", {}},
        {L"OrvelaScheduler.exe one two", {"one", "two"}},
        {L"\"C:\\Program Files\\Orvela\\OrvelaScheduler.exe\" \"two words\" last",
         {"two words", "last"}},
        {L"app --route=/app/book Zo\u00EB \u6771\u4EAC",
         {"--route=/app/book", "Zo\xC3\xAB", "\xE6\x9D\xB1\xE4\xBA\xAC"}},
        {L"app \"quote \\\"inside\\\"\" \"\"", {"quote \"inside\"", ""}},
    };
    for (const auto &row : rows) {
        const auto got = SplitCommandLineArguments(row.commandLine);
        // Brackets around each argument keep empty ones and inner spaces visible in the message:
        // {"two words", ""} prints as [two words][].
        std::string joined;
        for (const auto &g : got)
            joined += "[" + g + "]";
        CHECK_MSG(got == row.expected, "split gave " + joined);
    }
}

void test_scale_frame()
{
    struct Row {
        UINT dpi;
        Frame expected;
    };
    // Position and size are both multiplied by dpi / 96 and cut to whole pixels. At 120 the factor
    // is 1.25: 10 becomes 12.5 and then 12, while 1280 x 720 becomes exactly 1600 x 900.
    const Row rows[] = {
        {96, {10, 10, 1280, 720}},
        {120, {12, 12, 1600, 900}},
        {144, {15, 15, 1920, 1080}},
        {168, {17, 17, 2240, 1260}}, // 175 %: 17.5 is truncated
        {192, {20, 20, 2560, 1440}},
    };
    for (const auto &row : rows) {
        const Frame f = ScaleFrame({10, 10}, {1280, 720}, row.dpi);
        CHECK_MSG(f.x == row.expected.x && f.y == row.expected.y &&
                      f.width == row.expected.width && f.height == row.expected.height,
                  "dpi " + std::to_string(row.dpi));
    }
}

void test_decision_tables()
{
    // A missing setting gives no answer at all, so the title bar is left alone. Of the stored
    // values 0 means dark, and the row with 2 shows that a number other than 1 still counts as
    // light.
    CHECK(DarkTitleBarFor(std::nullopt) == std::nullopt);
    CHECK(DarkTitleBarFor(0u) == std::optional<bool>(true));
    CHECK(DarkTitleBarFor(1u) == std::optional<bool>(false));
    CHECK(DarkTitleBarFor(2u) == std::optional<bool>(false));

    CHECK(!ShouldOpenDebugConsole(true, true));   // started from a console
    CHECK(!ShouldOpenDebugConsole(true, false));
    CHECK(ShouldOpenDebugConsole(false, true));   // debugger, no console
    CHECK(!ShouldOpenDebugConsole(false, false)); // plain start from the desktop

    // The first flag alone is enough for Restore, whatever the second says. The second matters
    // only when the first is false: it then chooses between Show and None.
    CHECK(RestoreActionFor(true, true) == RestoreAction::Restore);
    CHECK(RestoreActionFor(true, false) == RestoreAction::Restore);
    CHECK(RestoreActionFor(false, false) == RestoreAction::Show);
    CHECK(RestoreActionFor(false, true) == RestoreAction::None);
}

void test_plugin_order()
{
    // Registration goes through the engine's registry in table order, and the
    // table is alphabetical by registration name.
    Engine engine(EngineProject(L"data"));
    RegisterNativePlugins(&engine);
    const auto registered = engine.registeredPlugins();
    // The count is fixed on purpose of the check: a plugin added to or dropped from the table has
    // to be matched here.
    CHECK(registered.size() == 16);
    CHECK(std::is_sorted(registered.begin(), registered.end()));
    // In a sorted list equal names stand side by side, so comparing neighbours finds any
    // duplicate. The sort check alone would accept them.
    CHECK(std::adjacent_find(registered.begin(), registered.end()) == registered.end());
    // The loop stops at the shorter of the two lists, so a wrong count is reported by the check
    // above and does not become a read past the end.
    for (size_t i = 0; i < registered.size() && i < kNativePlugins.size(); ++i)
        CHECK(registered[i] == kNativePlugins[i].registrationName);
    CHECK(std::count(registered.begin(), registered.end(), "FirebaseCorePlugin") == 1);
}

// ---- the window class ------------------------------------------------------

void test_window_frame_at_150_percent()
{
    RecordingThemeApi theme;
    const WindowPlatform platform{&Dpi144, &theme};
    Win32Window window(platform);
    CHECK(window.Create(L"frame test", {10, 10}, {1280, 720}));
    RECT rect{};
    ::GetWindowRect(window.GetHandle(), &rect);
    // At 144 the factor is 1.5: the origin 10,10 becomes 15,15 and 1280 x 720 becomes 1920 x 1080.
    // The size is that of the whole window, frame included, since GetWindowRect measures the
    // outside.
    CHECK_MSG(rect.left == 15 && rect.top == 15 && rect.right - rect.left == 1920 &&
                  rect.bottom - rect.top == 1080,
              "rect " + std::to_string(rect.left) + "," + std::to_string(rect.top) + " " +
                  std::to_string(rect.right - rect.left) + "x" +
                  std::to_string(rect.bottom - rect.top));
    CHECK(!::IsWindowVisible(window.GetHandle())); // created hidden

    // A move to a monitor of another DPI takes the rectangle Windows suggests.
    RECT suggested{100, 80, 100 + 1280, 80 + 720};
    ::SendMessageW(window.GetHandle(), WM_DPICHANGED, MAKEWPARAM(96, 96),
                   reinterpret_cast<LPARAM>(&suggested));
    ::GetWindowRect(window.GetHandle(), &rect);
    // The suggested rectangle is already in the new monitor's pixels and is used unchanged: right
    // is 100 + 1280 = 1380 and bottom is 80 + 720 = 800. Scaling it again would give other
    // numbers.
    CHECK(rect.left == 100 && rect.top == 80 && rect.right == 1380 && rect.bottom == 800);
}

void test_title_bar_follows_theme()
{
    DWORD saved = 0;
    DWORD size = sizeof(saved);
    // The test writes to the user's own registry, so the old state is read first. hadValue keeps
    // "was missing" apart from "was 0", and the last line puts back whichever it was. RegGetValueW
    // needs `size` set to the buffer's size beforehand.
    const bool hadValue = ::RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey,
                                         kAppsUseLightThemeValue, RRF_RT_REG_DWORD, nullptr,
                                         &saved, &size) == ERROR_SUCCESS;

    struct Row {
        const char *name;
        std::optional<DWORD> value;
        // No value here means that no title bar call is expected, not that a light one is.
        std::optional<bool> dark;
    };
    const Row rows[] = {
        {"dark", 0u, true},
        {"light", 1u, false},
        {"missing", std::nullopt, std::nullopt},
    };
    for (const auto &row : rows) {
        // The registry is set before the window is created, because creation is when the window
        // applies the theme. The recorder is new for each row, so calls from an earlier row cannot
        // be counted.
        SetLightThemeValue(row.value);
        RecordingThemeApi theme;
        const WindowPlatform platform{&Dpi96, &theme};
        Win32Window window(platform);
        CHECK_MSG(window.Create(L"theme test", {10, 10}, {320, 200}), row.name);
        if (row.dark) {
            CHECK_MSG(theme.calls.size() == 1 && theme.calls[0].first == window.GetHandle() &&
                          theme.calls[0].second == *row.dark,
                      row.name);
        } else {
            CHECK_MSG(theme.calls.empty(), row.name);
        }
    }

    // Switching the system theme while the window is open changes it at once.
    SetLightThemeValue(1u);
    RecordingThemeApi theme;
    const WindowPlatform platform{&Dpi96, &theme};
    Win32Window window(platform);
    window.Create(L"theme switch", {10, 10}, {320, 200});
    SetLightThemeValue(0u);
    ::SendMessageW(window.GetHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    // The first call comes from creation under the light theme, the second from the message, now
    // dark. SendMessageW returns after the window has handled the message, so no wait is needed.
    CHECK(theme.calls.size() == 2 && theme.calls.back().second == true);

    // Failed checks do not leave the test, so this line is reached after them as well and the
    // user's setting is put back.
    SetLightThemeValue(hadValue ? std::optional<DWORD>(saved) : std::nullopt);
}

void test_content_and_close()
{
    RecordingThemeApi theme;
    const WindowPlatform platform{&Dpi96, &theme};
    {
        // The inner block ends the window object's life before the class is looked up again below.
        Win32Window window(platform);
        CHECK(window.Create(L"content test", {10, 10}, {400, 300}));
        // A WS_CHILD window cannot be created without a parent, so the message-only parent holds
        // it until SetContent moves it into the window under test.
        HWND child = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                       HWND_MESSAGE, nullptr, nullptr, nullptr);
        window.SetContent(child);
        CHECK(::GetParent(child) == window.GetHandle());

        ::SetWindowPos(window.GetHandle(), nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
        RECT client{}, content{};
        ::GetClientRect(window.GetHandle(), &client);
        ::GetClientRect(child, &content);
        // Client rectangles start at 0,0, so equal right and bottom edges mean equal sizes: the
        // content followed the resize without a second SetContent.
        CHECK(content.right == client.right && content.bottom == client.bottom);

        // Destroying the window with quit-on-close ends the message loop with 0.
        window.SetQuitOnClose(true);
        ::DestroyWindow(window.GetHandle());
        CHECK(window.GetHandle() == nullptr);
        MSG message{};
        bool quit = false;
        // Windows hands out WM_QUIT once the other posted messages are gone, so the queue is
        // drained to the end. This also takes the quit message out of the thread's queue before
        // the next test runs.
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            if (message.message == WM_QUIT)
                quit = message.wParam == 0;
        CHECK(quit);
        // The window is destroyed but its object still lives, and the class registration follows
        // the object.
        CHECK(Win32Window::IsClassRegistered());
    }
    // The class goes with the last window object.
    CHECK(!Win32Window::IsClassRegistered());
}

void test_host_window_starts_engine()
{
    RecordingThemeApi theme;
    const WindowPlatform platform{&Dpi96, &theme};
    EngineProject project(L"data");
    // Arguments are handed over as UTF-8 bytes, the form that SplitCommandLineArguments produces.
    project.setEntrypointArguments({"a", "Zo\xC3\xAB"});
    HostWindow window(project, platform);
    CHECK(window.Create(L"host test", {10, 10}, {640, 480}));
    ViewController *controller = window.controller();
    CHECK(controller != nullptr);
    // The check above only notes the failure; without this return the next lines would go through
    // a null pointer.
    if (controller == nullptr)
        return;
    CHECK(controller->engine()->registeredPlugins().size() == kNativePlugins.size());
    HWND view = controller->view()->GetNativeWindow();
    CHECK(::GetParent(view) == window.GetHandle());
    // Both paths are derived from the one folder given to the project, "data", with fixed file
    // names appended.
    CHECK(controller->engine()->project().appPath() == L"data\\app.so");
    CHECK(controller->engine()->project().icuDataPath() == L"data\\icudtl.dat");

    // Hidden until the engine has drawn its first frame.
    CHECK(WaitFor([&] { return ::IsWindowVisible(window.GetHandle()) != 0; }));

    ::SendMessageW(window.GetHandle(), WM_FONTCHANGE, 0, 0);
    CHECK(controller->engine()->fontReloads() == 1);

    ::DestroyWindow(window.GetHandle());
    CHECK(window.controller() == nullptr); // the engine stops with the window
}

// ---- two real starts -------------------------------------------------------

std::wstring ProgramPath()
{
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring self(path, length);
    // The program is expected in the same folder as the test binary. The + 1 keeps the separator;
    // if there were none, npos + 1 wraps to 0 and the bare file name is left.
    return self.substr(0, self.find_last_of(L"\\/") + 1) + L"OrvelaScheduler.exe";
}

// Owns the process and thread handles of one started copy. It is filled in place through Start and
// must not be copied, as both copies would close the same handles. Use one object for one start,
// since a second would overwrite the handles.
struct Started {
    PROCESS_INFORMATION info{};
    bool ok = false;

    ~Started()
    {
        if (!ok)
            return;
        // A copy that is still running when its test ends is killed, for example after an early
        // return. Left alive, it would still hold the single-instance mutex and turn later starts
        // into second copies.
        if (::WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT)
            ::TerminateProcess(info.hProcess, 99);
        ::CloseHandle(info.hProcess);
        ::CloseHandle(info.hThread);
    }
    // A process handle is signalled when the process ends, so a wait of 0 that times out means it
    // is still running.
    bool Running() const { return ok && ::WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT; }
    std::optional<DWORD> WaitExit(DWORD timeoutMs) const
    {
        // Not started and not ended in time both give no value; ExitProblem tells them apart by
        // looking at `ok` first. The exit code is read only after the wait succeeds, because a
        // running process reports a placeholder code.
        if (!ok || ::WaitForSingleObject(info.hProcess, timeoutMs) != WAIT_OBJECT_0)
            return std::nullopt;
        DWORD code = 0;
        ::GetExitCodeProcess(info.hProcess, &code);
        return code;
    }
};

void Start(Started &process, const std::wstring &arguments)
{
    // The path is quoted because its folder may contain spaces, and with no separate application
    // name Windows takes the program from the first part of this line. CreateProcessW may write
    // into the buffer, hence a local, non-const string.
    std::wstring commandLine = L"\"" + ProgramPath() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    process.ok = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0,
                                  nullptr, nullptr, &startup, &process.info) != 0;
}

// Hidden windows are found too, so a result does not mean the window can be seen; tests that need
// that ask IsWindowVisible as well.
HWND FindMainWindow() { return ::FindWindowW(kWindowClassName, kWindowTitle); }

// How a started copy failed to end quietly within the wait, in words: empty when it
// ended with 0; otherwise whether it never started, was still running, or which code it
// ended with, so that a failed run says which of these happened.
std::string ExitProblem(const Started &process, DWORD timeoutMs)
{
    if (!process.ok)
        return "was not started";
    const std::optional<DWORD> code = process.WaitExit(timeoutMs);
    if (!code)
        return "still running after " + std::to_string(timeoutMs) + " ms";
    if (*code != 0)
        return "ended with exit code " + std::to_string(*code);
    return {};
}

void test_second_start_hands_over()
{
    Started first;
    // The quotes make the two middle words one argument, so three arguments are expected in the
    // view: first, the name with its space, and --flag.
    Start(first, L"first \"Zo\u00EB \u6771\u4EAC\" --flag");
    CHECK(first.ok);
    HWND window = nullptr;
    // The lambda stores the handle in the outer variable on each try, so after the wait `window`
    // is the last one found, or null if none appeared.
    CHECK(WaitFor([&] {
        window = FindMainWindow();
        return window != nullptr && ::IsWindowVisible(window);
    }, 10000));
    if (window == nullptr)
        return;

    // The arguments reached the engine as UTF-8, in order, without the program name.
    HWND view = ::FindWindowExW(window, nullptr, kEngineViewClassName, nullptr);
    wchar_t text[256] = {};
    ::SendMessageW(view, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    // The view's text is its arguments joined by line breaks, which shows both their order and
    // where each one ends.
    CHECK_MSG(std::wstring(text) == L"first\nZo\u00EB \u6771\u4EAC\n--flag", "view text");

    struct Row {
        const char *name;
        int showCommand;
        // This is polled, not checked once: the second copy may have ended before the first has
        // finished changing its window.
        std::function<bool()> broughtBack;
    };
    const Row rows[] = {
        {"minimised", SW_MINIMIZE, [&] { return !::IsIconic(window); }},
        {"hidden in the tray", SW_HIDE, [&] { return ::IsWindowVisible(window) != 0; }},
        {"already shown", SW_SHOWNORMAL, [&] { return ::IsWindowVisible(window) != 0; }},
    };
    for (const auto &row : rows) {
        ::ShowWindow(window, row.showCommand);
        // Declared inside the loop, so each row starts its own second copy and its handles are
        // closed before the next row.
        Started second;
        Start(second, L"dropped");
        const std::string ended = ExitProblem(second, 10000);
        CHECK_MSG(ended.empty(), std::string(row.name) + ": the second copy " + ended);
        CHECK_MSG(WaitFor(row.broughtBack, 3000), row.name);
        // Each row's own condition covers only what that row changed; this asks for the full end
        // state, visible and not minimised.
        CHECK_MSG(::IsWindowVisible(window) && !::IsIconic(window), row.name);
        CHECK_MSG(FindMainWindow() == window, row.name); // no second window
    }
    CHECK(first.Running());

    // Closing the window ends the first copy with 0; the next start is a first copy.
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    const std::string firstEnded = ExitProblem(first, 10000);
    CHECK_MSG(firstEnded.empty(), "the closed first copy " + firstEnded);

    Started again;
    Start(again, L"");
    CHECK(WaitFor([&] { return FindMainWindow() != nullptr; }, 10000));
    // Still running with a window shows that it started as a first copy; a second copy would have
    // handed over and ended.
    CHECK(again.Running());
    // The window is looked up again because the earlier handle belonged to the copy that has
    // ended.
    if (HWND w = FindMainWindow())
        ::PostMessageW(w, WM_CLOSE, 0, 0);
    const std::string againEnded = ExitProblem(again, 10000);
    CHECK_MSG(againEnded.empty(), "the closed new first copy " + againEnded);
}

void test_second_start_without_window_exits_zero()
{
    // Another copy holds the mutex but has no window (yet): nothing to bring
    // forward, and still a quiet exit with 0.
    HANDLE mutex = ::CreateMutexW(nullptr, TRUE, kSingleInstanceMutexName);
    // CreateMutexW also returns a valid handle when the mutex already exists, so the last error
    // has to be read to know that no other copy was running. It is read at once, before another
    // call can change it.
    CHECK(mutex != nullptr && ::GetLastError() != ERROR_ALREADY_EXISTS);
    Started second;
    Start(second, L"");
    const std::string ended = ExitProblem(second, 10000);
    CHECK_MSG(ended.empty(), "the second copy " + ended);
    // The second copy must not have opened a window of its own, nor may one be left over from an
    // earlier test.
    CHECK(FindMainWindow() == nullptr);
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
}

// The tests run in this order, and a test function without a row here does not run. The two that
// start the program stand last and rely on no other copy being open.
const TestCase kTests[] = {
    {"wide_to_utf8", test_wide_to_utf8},
    {"command_line_split", test_command_line_split},
    {"scale_frame", test_scale_frame},
    {"decision_tables", test_decision_tables},
    {"plugin_order", test_plugin_order},
    {"window_frame_at_150_percent", test_window_frame_at_150_percent},
    {"title_bar_follows_theme", test_title_bar_follows_theme},
    {"content_and_close", test_content_and_close},
    {"host_window_starts_engine", test_host_window_starts_engine},
    {"second_start_hands_over", test_second_start_hands_over},
    {"second_start_without_window_exits_zero", test_second_start_without_window_exits_zero},
};

} // namespace

int main()
{
    int failed = 0;
    for (const auto &test : kTests) {
        // Failures belong to one test; without this a failed test would make the ones after it
        // fail as well.
        g_failures.clear();
        test.run();
        if (g_failures.empty()) {
            std::printf("PASS %s\n", test.name);
        } else {
            ++failed;
            std::printf("FAIL %s\n", test.name);
            for (const auto &failure : g_failures)
                std::printf("    %s\n", failure.c_str());
        }
        // Output is flushed after each test, so that the results so far survive if a later test
        // crashes the process.
        std::fflush(stdout);
    }
    // Printed once all tests have returned, whether they passed or not. Output without it means
    // that the run broke off.
    std::printf("DONE\n");
    // The exit code says only whether something failed; how many is to be counted from the FAIL
    // lines.
    return failed == 0 ? 0 : 1;
}
