// Events with one handler slot. The owner attaches a method bound to itself;
// raising calls it at once and returns its result, or does nothing (and
// gives the result type's default) when no handler is attached.
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace platform {

template <class Signature>
class Event;

template <class R, class... Args>
class Event<R(Args...)> {
public:
    using Handler = std::function<R(Args...)>;

    // Replaces any handler attached before.
    void Attach(Handler handler) { handler_ = handler ? std::make_shared<const Handler>(std::move(handler)) : nullptr; }
    template <class Owner, class Method>
    void Attach(Owner* owner, Method method) {
        Attach([owner, method](Args... args) -> R { return (owner->*method)(std::forward<Args>(args)...); });
    }
    void Detach() { handler_ = nullptr; }
    bool HasHandler() const { return static_cast<bool>(handler_); }

    R Raise(Args... args) const {
        if (!handler_) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        // Held for the call, so a handler that replaces itself does not pull the rug
        // from under it; holding it needs no memory, which may have run out.
        const std::shared_ptr<const Handler> handler = handler_;
        return (*handler)(std::forward<Args>(args)...);
    }

private:
    std::shared_ptr<const Handler> handler_;
};

} // namespace platform
