/*
 * Finds HID devices through the hidraw nodes under the given roots and opens them. A search runs
 * in order: OpenInterfaceSet fills the node list, EnumInterface turns its entries into paths by
 * index, and CloseInterfaceSet empties it. Open works from a path alone and needs no search under
 * way; it gathers the lock, the descriptor and the sysfs texts and hands them to a PosixHidDevice.
 * A refused open may leave an access hint, which stays until the next search begins.
 */
#include "PosixHidBus.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>

#include "DeviceLock.h"
#include "PosixHidDevice.h"
#include "platform/CleanerUsbIds.h"
#include "platform/Utf8.h"

namespace posix {

namespace {

// The HID device interface class, {4D1E55B2-F16F-11CF-88CB-001111000030}, in its byte layout.
constexpr platform::HidGuid kHidGuid{{0xB2, 0x55, 0x1E, 0x4D, 0x6F, 0xF1, 0xCF, 0x11, 0x88, 0xCB,
                                      0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

UniqueFd ConnectSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy below includes the terminating null, so the path must be shorter than the array:
    // with 108 bytes in sun_path, 107 characters fit and 108 are refused.
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return UniqueFd();
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!fd.Valid()) return fd;
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return UniqueFd();
    }
    return fd;
}

// Gives the last path component, hidraw3 for /dev/hidraw3, under which the lock and the sysfs
// texts are looked up.
std::string NodeName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

PosixHidBus::PosixHidBus(DeviceRoots roots) : m_roots(std::move(roots)) {}

platform::HidGuid PosixHidBus::GetHidGuid() {
    return kHidGuid;
}

bool PosixHidBus::OpenInterfaceSet(const platform::HidGuid&) {
    m_accessHint.clear();
    return ListHidrawNodes(m_roots, m_nodes);
}

platform::HidEnumResult PosixHidBus::EnumInterface(unsigned index, std::wstring& devicePath) {
    // With an empty list, as after CloseInterfaceSet, the enumeration ends at index 0.
    if (index >= m_nodes.size()) return platform::HidEnumResult::kNoMoreItems;
    devicePath = platform::FileNameFromUtf8(m_roots.dev + "/" + m_nodes[index]);
    return platform::HidEnumResult::kOk;
}

void PosixHidBus::CloseInterfaceSet() {
    m_nodes.clear();
}

bool PosixHidBus::InUse(const std::wstring& devicePath) {
    return HidrawEntryLocked(m_roots, NodeName(platform::ToUtf8(devicePath)));
}

std::unique_ptr<platform::IHidDevice> PosixHidBus::Open(const std::wstring& devicePath,
                                                        bool overlapped) {
    const std::string path = platform::ToUtf8(devicePath);
    const std::string node = NodeName(path);
    // The lock comes first: a device another program exchanges with is not touched at all.
    UniqueFd lock;
    // An open without exchanges tries no lock, so one held by another program does not stop it.
    if (overlapped) {
        LockOutcome outcome = LockOutcome::kFailed;
        lock = LockHidrawEntry(m_roots, node, outcome);
        if (!lock.Valid()) return nullptr;
    }
    struct stat info {};
    const bool socket = ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
    // Opened without waiting (a node that is not what it seems must not hang the search),
    // then put in blocking mode, as the device's transfers expect it.
    UniqueFd fd = socket ? ConnectSocket(path)
                         : UniqueFd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    if (fd.Valid()) {
        const int flags = ::fcntl(fd.Get(), F_GETFL);
        if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) fd.Reset();
    }
    std::optional<std::string> uevent = ReadSmallFile(UeventPath(m_roots, node));
    if (!fd.Valid()) {
        const int error = errno;
        platform::HidAttributes ids;
        // Other HID devices may be closed to this user too, so the hint needs both a permission
        // error and the cleaner's ids. These come from the uevent text, which is read without
        // opening the node.
        if ((error == EACCES || error == EPERM) && uevent && ParseHidId(*uevent, ids) &&
            ids.VendorID == platform::kCleanerVendorId &&
            ids.ProductID == platform::kCleanerProductId) {
            m_accessHint = L"The cleaner is at " + devicePath +
                           L" but this user may not open it: install the udev rule " + kUdevRule +
                           L" and plug the cleaner in again\r\n";
        }
        return nullptr;
    }
    return std::make_unique<PosixHidDevice>(std::move(fd), std::move(uevent),
                                            ReadSmallFile(ReportDescriptorPath(m_roots, node)),
                                            std::move(lock));
}

}  // namespace posix
