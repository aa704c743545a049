/*
 * Ties the console, files, window host and session together for one command. Open builds the
 * session on the shared platform, and Window then reads from it. Confirmation comes in two steps:
 * RequireConfirmable can refuse early, before any device work, and Confirm asks the question
 * itself. Failures leave as a thrown Failure with its exit status.
 */
#include "Context.h"

#include "Utf8.h"

namespace cli {

// `platform` is given `host` and `files`, so both must stay declared before it in the class:
// members are built in that order, not in the order of this list.
Context::Context(Backends& backends_, IConsole& console_, std::wstring port_, bool verbose_,
                 std::wstring usbChoice_)
    : backends(backends_),
      console(console_),
      port(std::move(port_)),
      usbChoice(std::move(usbChoice_)),
      verbose(verbose_),
      files(backends_.files, console_),
      host(backends_.clock),
      platform{host,  backends_.clock, backends_.serialPorts, backends_.hidBus,
               files, backends_.codec} {
    // A notice of the window that no command expects is passed on as it is.
    host.onUnansweredBox = [this](const std::wstring& text) {
        console.Err("quivelta: " + ToUtf8(text) + "\n");
    };
}

void Context::Out(const std::string& text) {
    if (!console.Out(text)) throw Failure{status::kFile, kStandardOutputFailed};
}

Session& Context::Open() {
    m_session = std::make_unique<Session>(platform, host, console, verbose);
    // The session is stored before it connects, so Window can already reach it during the call and
    // after a failure. Opening again destroys the earlier session and ends references to it.
    m_session->Open(port, usbChoice);
    return *m_session;
}

const CQuiveltaUSBDlg* Context::Window() const {
    return m_session ? m_session->Window() : nullptr;
}

void Context::RequireConfirmable(bool yes, const std::string& what) const {
    if (!yes && !console.StdinIsTerminal()) {
        throw Failure{status::kUsage,
                      what +
                          ": needs confirmation, and standard input is not a terminal: "
                          "give --yes"};
    }
}

bool Context::Confirm(const std::wstring& question, bool yes) {
    if (yes) return true;
    if (!console.StdinIsTerminal()) return false;
    console.Err(ToUtf8(question) + " [y/N] ");
    const std::optional<std::string> answer = console.ReadLine();
    // Without a typed line the cursor still stands behind the question, so the next message needs
    // a fresh line.
    if (!answer) console.Err("\n");
    // Checked before the answer, so that an interruption fails the command instead of passing for
    // a plain no.
    if (console.Interrupted()) {
        throw Failure{status::kInterrupted, "interrupted at the question: nothing was written"};
    }
    return answer && (*answer == "y" || *answer == "Y" || *answer == "yes" || *answer == "YES" ||
                      *answer == "Yes");
}

}  // namespace cli
