// The cycle log: saved into a file by the window's Save log, written to standard output by the
// same download, and cleared as "Clear log" does.
#include "Commands.h"
#include "Progress.h"
#include "Utf8.h"
#include "cyclelog/StagedLogFile.h"
#include "window/ControlIds.h"

namespace cli {

namespace {

// Standard output as the download's output file.
class StandardOutput final : public platform::IOutputFile {
  public:
    explicit StandardOutput(IConsole& console) : m_console(console) {}
    bool Write(const std::uint8_t* data, std::size_t length) override {
        if (!m_console.Out(std::string_view(reinterpret_cast<const char*>(data), length))) {
            m_failed = true;
        }
        return !m_failed;
    }
    bool Flush() override { return !m_failed; }
    bool Close() override { return !m_failed; }
    bool Failed() const { return m_failed; }

  private:
    IConsole& m_console;
    bool m_failed = false;
};

// One run of the download, watched: the progress bar, Ctrl-C taken as a click on "Abort"
// answered Yes, and the window's notices kept for the outcome.
class WatchedDownload {
  public:
    // `toStdout`: the log goes to standard output, where a bar on the same terminal would
    // land in the middle of it.
    WatchedDownload(Context& ctx, Session& session, bool toStdout)
        : m_ctx(ctx), m_session(session) {
        ConsoleHost& host = session.Host();
        m_start = ctx.platform.clock.GetTickCount();
        m_progress =
            ctx.console.StderrIsTerminal() && !(toStdout && ctx.console.StdoutIsTerminal());
        host.answerBox = [this](const std::wstring& text, unsigned type) {
            if ((type & platform::mb::kButtonMask) == platform::mb::kYesNo) {
                // The overwrite question comes only with --force; the abort question only
                // after Ctrl-C.
                return platform::kIdYes;
            }
            // The first notice comes while the download ends, with the display's status then.
            if (m_notices.empty()) m_statusAtNotice = m_session.StatusText();
            m_notices.push_back(text);
            return platform::kIdOk;
        };
        // Pump points come once per record; a retry's beep once per failed try.
        host.onPump = [this] {
            ++m_pumps;
            ShowProgress(false);
            TakeInterrupt();
        };
        host.onBeep = [this] { TakeInterrupt(); };
    }
    ~WatchedDownload() {
        ConsoleHost& host = m_session.Host();
        host.answerBox = nullptr;
        host.onPump = nullptr;
        host.onBeep = nullptr;
    }
    WatchedDownload(const WatchedDownload&) = delete;
    WatchedDownload& operator=(const WatchedDownload&) = delete;

    // Runs `download`; afterwards the outcome is known.
    template <typename Download>
    void Run(Download download) {
        const int cursors = m_session.Host().WaitCursors();
        download();
        m_started = m_session.Host().WaitCursors() > cursors;
        if (m_progress && m_started) ShowProgress(true);
    }

    bool Started() const { return m_started; }
    bool Aborted() const { return m_aborted; }
    cyclelog::DownloadOutcome Outcome() const { return m_session.Dlg().LogDownloadOutcome(); }
    const std::vector<std::wstring>& Notices() const { return m_notices; }
    std::int32_t RecordsFetched() const { return m_pumps > 0 ? m_pumps - 1 : 0; }
    std::string StatusAtNotice() const { return m_statusAtNotice; }

    // The download did not start: the record length was not read or is no cycle log's.
    [[noreturn]] void FailNotStarted(const std::string& step) {
        if (!m_notices.empty())
            throw Failure{status::kFile, step + ": " + ToUtf8(m_notices.back())};
        m_session.CheckReply("read record length");
        throw Failure{status::kLink,
                      "read record length: the cleaner's record length is below 500"};
    }

  private:
    void ShowProgress(bool done) {
        if (!m_progress) return;
        ProgressFigures figures;
        figures.count = m_session.Dlg().m_nRecords;
        figures.fetched =
            done ? RecordsFetched() + (m_aborted || !m_notices.empty() ? 0 : 1) : RecordsFetched();
        if (figures.fetched > figures.count) figures.fetched = figures.count;
        figures.bytes = m_ctx.files.BytesWritten();
        figures.elapsedMs = m_ctx.platform.clock.GetTickCount() - m_start;
        // Back to the start of the line, drawn over the last bar.
        std::string line(1, '\r');
        line += ProgressLine(figures);
        if (done) line += '\n';
        m_ctx.Err(line);
    }

    void TakeInterrupt() {
        if (m_aborted || !m_ctx.console.Interrupted()) return;
        m_aborted = true;
        m_session.Host().Click(ids::kAbort);
    }

    Context& m_ctx;
    Session& m_session;
    std::uint32_t m_start = 0;
    bool m_progress = false;
    bool m_started = false;
    bool m_aborted = false;
    std::int32_t m_pumps = 0;
    std::vector<std::wstring> m_notices;
    std::string m_statusAtNotice;
};

// The failure that ends an incomplete download, from the window's notices.
[[noreturn]] void FailIncomplete(const WatchedDownload& download, const std::string& step,
                                 const std::string& kept) {
    const std::string fetched = std::to_string(download.RecordsFetched());
    if (download.Aborted()) {
        throw Failure{status::kInterrupted,
                      step + ": interrupted after " + fetched + " records; " + kept};
    }
    if (download.Outcome() == cyclelog::DownloadOutcome::kCorrupted) {
        // The window's notice of the failed chunk, and the status it left on the display.
        std::string status = download.StatusAtNotice();
        throw Failure{status::kLink, step + ", record " + fetched + ": " +
                                         ToUtf8(download.Notices().front()) +
                                         (status.empty() ? "" : " (" + status + ")") + "; " + kept};
    }
    throw Failure{status::kFile, step + ": " + ToUtf8(download.Notices().back()) + "; " + kept};
}

}  // namespace

int LogSaveCommand(Context& ctx, const std::wstring& path, bool force) {
    const std::string name = ToUtf8(path);
    const bool existed = ctx.files.Exists(path);
    if (existed && !force) {
        throw Failure{status::kFile, name + " exists and is kept: give --force to replace it"};
    }
    {
        // A name that cannot be written (no such folder, no right to write in it, a file in
        // use) fails before the link is opened; the window makes its own file later.
        cyclelog::StagedLogFile probe(ctx.files, path);
        if (!probe.Open()) {
            throw Failure{status::kFile, "cannot write " + name + "; nothing was downloaded"};
        }
    }
    Session& session = ctx.Open();
    session.RunUntilRecordCount("read record count");

    WatchedDownload download(ctx, session, false);
    ctx.files.keepExisting = !force;
    // An incomplete log never takes the requested name: a run that finds no file there tries
    // again.
    ctx.files.incomplete = [&download] {
        return download.Aborted() || !download.Notices().empty();
    };
    session.Host().savePath = path;
    download.Run([&] { session.Dlg().OnBnClickedSaveLog(); });
    session.Host().savePath.clear();
    ctx.files.incomplete = nullptr;
    if (!download.Started()) download.FailNotStarted("log save");

    if (ctx.files.KeptExisting()) {
        throw Failure{status::kFile, name +
                                         " appeared during the download and is kept: give "
                                         "--force to replace it; nothing was saved"};
    }
    if (download.Aborted() || !download.Notices().empty()) {
        // An incomplete log never replaces an earlier file; where none was, it is kept aside.
        const std::wstring aside = CountingFileSystem::IncompleteName(path);
        FailIncomplete(download, "log save",
                       existed ? name + " is kept as it was"
                       : ctx.files.ReplacedAt() == aside
                           ? "what was received is in " + ToUtf8(aside)
                           : "nothing was saved");
    }
    ctx.Out(name + ": " + std::to_string(session.Dlg().m_nRecords) + " records, " +
            std::to_string(ctx.files.BytesWritten()) + " bytes\n");
    return status::kDone;
}

int LogShowCommand(Context& ctx) {
    Session& session = ctx.Open();
    session.RunUntilRecordCount("read record count");
    StandardOutput output(ctx.console);
    WatchedDownload download(ctx, session, true);
    download.Run([&] { session.Dlg().DownloadLog(&output); });
    if (output.Failed()) throw Failure{status::kFile, kStandardOutputFailed};
    if (!download.Started()) download.FailNotStarted("log show");
    if (download.Aborted() || !download.Notices().empty()) {
        FailIncomplete(download, "log show", "the output is incomplete");
    }
    return status::kDone;
}

int LogClearCommand(Context& ctx, bool yes) {
    ctx.RequireConfirmable(yes, "log clear");
    Session& session = ctx.Open();
    bool confirmed = false;
    session.Host().answerBox = [&](const std::wstring& text, unsigned) {
        confirmed = ctx.Confirm(text, yes);
        return confirmed ? platform::kIdYes : platform::kIdNo;
    };
    const int beeps = session.Host().MessageBeeps();
    session.Dlg().OnBnClickedClearLog();
    session.Host().answerBox = nullptr;
    if (!confirmed) throw Failure{status::kUsage, "log clear: not confirmed: the log is kept"};
    if (session.Host().MessageBeeps() != beeps) session.CheckLink("clear log");
    return status::kDone;
}

}  // namespace cli
