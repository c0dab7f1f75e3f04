/*
 * Holds one process-wide set of modal answerers; each ScopedModalAnswerers installs its set and
 * restores the previous one when destroyed, so nested scopes must end in reverse order.
 */
#include "platform/ui/ModalSeam.h"

namespace platform {

namespace {
ModalAnswerers& Installed() {
    static ModalAnswerers answerers;
    return answerers;
}
} // namespace

ScopedModalAnswerers::ScopedModalAnswerers(ModalAnswerers answerers) : previous_(Installed()) {
    Installed() = std::move(answerers);
}

ScopedModalAnswerers::~ScopedModalAnswerers() { Installed() = std::move(previous_); }

const ModalAnswerers& CurrentModalAnswerers() { return Installed(); }

} // namespace platform
