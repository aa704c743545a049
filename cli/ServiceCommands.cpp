// The service buttons and the reboot.
#include "Commands.h"
#include "window/ControlIds.h"

namespace cli {

int ServiceCommand(Context& ctx, const std::string& action) {
    int control = 0;
    if (action == "enter") {
        control = ids::kEnterService;
    } else if (action == "exit") {
        control = ids::kExitService;
    } else if (action == "run") {
        control = ids::kRun;
    } else if (action == "stop") {
        control = ids::kStop;
    } else if (action == "reset-defaults") {
        control = ids::kResetDefaults;
    } else {
        throw Failure{status::kUsage, "unknown service action \"" + action +
                                          "\"; the actions are enter, exit, run, stop, "
                                          "reset-defaults"};
    }
    Session& session = ctx.Open();
    session.Host().Click(control);
    session.CheckLink("service " + action);
    return status::kDone;
}

int RebootCommand(Context& ctx, bool yes) {
    ctx.RequireConfirmable(yes, "reboot");
    Session& session = ctx.Open();
    bool confirmed = false;
    session.Host().answerBox = [&](const std::wstring& text, unsigned) {
        confirmed = ctx.Confirm(text, yes);
        return confirmed ? platform::kIdOk : platform::kIdCancel;
    };
    const int beeps = session.Host().MessageBeeps();
    session.Dlg().OnBnClickedReboot();
    session.Host().answerBox = nullptr;
    if (!confirmed) throw Failure{status::kUsage, "reboot: not confirmed: nothing was sent"};
    // The reboot closes the link in any case; a beep tells that its write failed: on USB a write
    // given up at its deadline may still reach the cleaner.
    if (session.Host().MessageBeeps() != beeps) {
        throw Failure{status::kLink, "reboot: link lost (the command may not have been written)"};
    }
    return status::kDone;
}

}  // namespace cli
