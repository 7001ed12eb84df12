#pragma once

#include <functional>
#include <iterator>
#include <list>
#include <map>
#include <set>

#include "core/NotificationStatus.h"
#include "engine/base/Log.h"

// Delivery rank of a subscription: higher levels are called first. The game subscribes
// everything at PriorityLevel3; any unsigned value orders the same way.
enum PriorityLevels : unsigned {
    PriorityLevel0 = 0,
    PriorityLevel1 = 1,
    PriorityLevel2 = 2,
    PriorityLevel3 = 3,
    PriorityLevel4 = 4,
    PriorityLevel5 = 5,
};

// Common base of the per-enum channels, so the hub can hold all of them in one set.
class _NotificationImplBase {
  public:
    virtual ~_NotificationImplBase() = default;
    virtual void removeObserver(void* observer) = 0;
};

class NotificationManager;

// One channel: the subscriptions to the values of one status enum.
template <class T>
class NotificationImpl : public _NotificationImplBase {
  public:
    using NotificationCallback = std::function<void(T const& status, void* sender, void* payload)>;

    struct ObserverNode {
        int state = 1;  // 1 active, 4 removed during a delivery (unlinked by the outermost walk)
        T status{};
        void* observer = nullptr;
        void* sender = nullptr;  // null: any sender
        NotificationCallback callback;
        PriorityLevels priority = PriorityLevel3;
    };

    static constexpr int kActive = 1;
    static constexpr int kRemoved = 4;

    // The channel of T while it exists; null before its first use and after the hub's reset.
    static NotificationImpl* _pInstance;

    ~NotificationImpl() override {
        if (_pInstance == this) {
            _pInstance = nullptr;
        }
    }

    // Inserts behind every node of the same or a higher priority: descending priority, and
    // subscription order among equals. Nodes are list elements, so a walk in progress stays
    // valid and reaches the new node if it lands behind the walk's position.
    void addObserver(T const& status, NotificationCallback const& callback, void* observer,
                     void* sender, PriorityLevels priority) {
        if (!callback) {
            engine::log("Notification: refused a subscription without a callback");
            return;
        }
        auto& nodes = observers[status].nodes;
        auto place = nodes.begin();
        while (place != nodes.end() &&
               static_cast<unsigned>(place->priority) >= static_cast<unsigned>(priority)) {
            ++place;
        }
        nodes.insert(place, ObserverNode{kActive, status, observer, sender, callback, priority});
    }

    void removeObserver(void* observer) override {
        for (auto& entry : observers) {
            markRemoved(entry.second, observer);
        }
    }

    void removeObserver(T const& status, void* observer) {
        auto found = observers.find(status);
        if (found != observers.end()) {
            markRemoved(found->second, observer);
        }
    }

    // Synchronous delivery to the subscribers of `status`, in list order. Removed nodes are
    // skipped; only the outermost walk of a list unlinks them, so a nested post of the same
    // status never frees a node an outer walk stands on.
    void post(T const& status, void* sender, void* payload) {
        auto found = observers.find(status);
        if (found == observers.end()) {
            return;
        }
        ObserverList& list = found->second;
        WalkGuard guard(list);
        const bool outermost = list.walking == 1;
        for (auto node = list.nodes.begin(); node != list.nodes.end();) {
            if (node->state == kRemoved) {
                node = outermost ? list.nodes.erase(node) : std::next(node);
                continue;
            }
            if (node->sender == nullptr || node->sender == sender) {
                node->callback(status, sender, payload);
            }
            ++node;
        }
    }

    // Number of nodes (active or not yet unlinked) held for `status`.
    std::size_t nodeCount(T const& status) const {
        auto found = observers.find(status);
        return found == observers.end() ? 0 : found->second.nodes.size();
    }

  private:
    friend class NotificationManager;
    NotificationImpl() = default;

    struct ObserverList {
        std::list<ObserverNode> nodes;
        unsigned walking = 0;  // deliveries of this status in progress
    };
    struct WalkGuard {
        explicit WalkGuard(ObserverList& l) : list(l) { ++list.walking; }
        ~WalkGuard() { --list.walking; }
        WalkGuard(const WalkGuard&) = delete;
        WalkGuard& operator=(const WalkGuard&) = delete;
        ObserverList& list;
    };

    // A list that no delivery is walking drops the observer's nodes at once, so subscribing and
    // unsubscribing between posts never piles up dead nodes; during a walk they are only marked
    // and the outermost walk unlinks them.
    static void markRemoved(ObserverList& list, void* observer) {
        if (list.walking == 0) {
            list.nodes.remove_if(
                [observer](const ObserverNode& node) { return node.observer == observer; });
            return;
        }
        for (auto& node : list.nodes) {
            if (node.observer == observer) {
                node.state = kRemoved;
            }
        }
    }

    std::map<T, ObserverList> observers;
};

template <class T>
NotificationImpl<T>* NotificationImpl<T>::_pInstance = nullptr;

// The process-wide hub. Lives until the process ends.
class NotificationManager {
  public:
    static NotificationManager* getInstance();

    template <class T>
    NotificationImpl<T>* getChannel() {
        if (NotificationImpl<T>::_pInstance == nullptr) {
            NotificationImpl<T>::_pInstance = new NotificationImpl<T>();
            channels_.insert(NotificationImpl<T>::_pInstance);
        }
        return NotificationImpl<T>::_pInstance;
    }

    template <class T>
    void addObserver(T const& status,
                     typename NotificationImpl<T>::NotificationCallback const& callback,
                     void* observer, void* sender, PriorityLevels priority) {
        getChannel<T>()->addObserver(status, callback, observer, sender, priority);
    }

    template <class T>
    void post(T const& status, void* sender, void* payload) {
        getChannel<T>()->post(status, sender, payload);
    }

    // The typed forms: `callback(sender, payload)` gets the two words as the types StatusWords
    // gives the status (NotificationStatus.h), and notify packs them from those types, so
    // neither side casts a word by hand. `sender` filters as for addObserver (null: any).
    template <auto Status, class Callback>
    void observe(Callback callback, void* observer, PriorityLevels priority,
                 void* sender = nullptr) {
        using Status_t = decltype(Status);
        addObserver<Status_t>(
            Status,
            [callback = std::move(callback)](Status_t const&, void* from, void* payload) {
                callback(fromNotificationWord<StatusSender<Status>>(from),
                         fromNotificationWord<StatusPayload<Status>>(payload));
            },
            observer, sender, priority);
    }

    template <auto Status>
    void notify(StatusSender<Status> sender, StatusPayload<Status> payload) {
        post(Status, toNotificationWord(sender), toNotificationWord(payload));
    }

    // Marks every subscription of `observer` in every channel removed. Every subscriber calls
    // this first thing in its destructor.
    void removeObserver(void* observer);

    // The launch reset: deletes every channel (the next use creates a fresh, empty one).
    void reset();

    std::size_t channelCount() const { return channels_.size(); }

  private:
    NotificationManager() = default;
    std::set<_NotificationImplBase*> channels_;
};
