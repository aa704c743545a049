// The live chart's link to the controller window: the window hands each live value its poll cycle
// reads to whoever subscribed to its feed; with no subscription a read costs nothing more.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/Files.h"

namespace platform {

// The six live values, in the order the poll cycle reads them.
enum class LiveQuantity : int { kTankTemp, kPcbTemp, kPreregVolts, kPhase, kCurrent, kFrequency };
inline constexpr int kLiveQuantities = 6;

// Hands out the live values the poll cycle reads. A subscription is an object its owner keeps:
// it ends when that object goes, whichever of the two, the feed or the subscription, goes first.
class LiveValueFeed {
  public:
    // `text` is the reply now shown for `quantity`, or null when the read got no valid reply.
    using Receiver = std::function<void(LiveQuantity quantity, const std::wstring* text)>;

    class Subscription {
      public:
        Subscription() = default;
        Subscription(Subscription&&) noexcept = default;
        Subscription& operator=(Subscription&&) noexcept = default;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() = default;

        bool Active() const { return m_receiver != nullptr; }
        // Nothing more is received from here on.
        void End() { m_receiver.reset(); }

      private:
        friend class LiveValueFeed;
        explicit Subscription(std::shared_ptr<Receiver> receiver)
            : m_receiver(std::move(receiver)) {}
        std::shared_ptr<Receiver> m_receiver;
    };

    LiveValueFeed() = default;
    LiveValueFeed(const LiveValueFeed&) = delete;
    LiveValueFeed& operator=(const LiveValueFeed&) = delete;

    [[nodiscard]] Subscription Subscribe(Receiver receiver) {
        auto shared = std::make_shared<Receiver>(std::move(receiver));
        m_receivers.push_back(shared);
        return Subscription(std::move(shared));
    }

    // Gives the value to every subscription still held. A receiver may end its own or another
    // subscription, or subscribe, while it is called.
    void Publish(LiveQuantity quantity, const std::wstring* text) {
        if (m_receivers.empty()) return;
        std::vector<std::shared_ptr<Receiver>> held;
        for (auto it = m_receivers.begin(); it != m_receivers.end();) {
            if (std::shared_ptr<Receiver> receiver = it->lock()) {
                held.push_back(std::move(receiver));
                ++it;
            } else {
                it = m_receivers.erase(it);
            }
        }
        for (const std::shared_ptr<Receiver>& receiver : held) {
            // Ended by an earlier receiver of this value: only the copy here holds it.
            if (receiver.use_count() > 1) (*receiver)(quantity, text);
        }
    }

    // How many subscriptions are held.
    std::size_t Subscribers() const {
        std::size_t held = 0;
        for (const std::weak_ptr<Receiver>& receiver : m_receivers) held += !receiver.expired();
        return held;
    }

  private:
    std::vector<std::weak_ptr<Receiver>> m_receivers;
};

// What a chart window is given when it opens: the window's live values, the clock that stamps
// them and the files its pictures and values go to.
struct LiveChartFeed {
    LiveValueFeed& values;
    IClock& clock;
    IFileSystem& files;
};

}  // namespace platform
