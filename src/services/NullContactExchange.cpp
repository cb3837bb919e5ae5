#include "services/NullContactExchange.h"

namespace {

// Tasks start eagerly, so these are already complete when they are returned.
QCoro::Task<bool> Completed(bool result) {
    co_return result;
}

QCoro::Task<> Completed() {
    co_return;
}

} // namespace

QString NullContactExchange::TransportName() const {
    return TransportNameText.toString();
}

QCoro::Task<bool> NullContactExchange::StartReceivingAsync(CardCallback /*onCardReceived*/,
                                                           ErrorCallback onError) {
    // Called here, not inside a coroutine, so that it has run before the caller gets the task.
    if (onError)
        onError(ErrorText.toString());
    return Completed(false);
}

QCoro::Task<> NullContactExchange::SendAsync(ContactCard /*card*/) {
    return Completed();
}
