/*
 * Ties a box's observers and its repeating timer to its time on the stage, with one timer at most.
 */
#include "views/boxes/CountdownBoxView.h"

#include "core/NotificationManager.h"
#include "core/TimerManager.h"

CountdownBoxView::~CountdownBoxView() {
    NotificationManager::getInstance()->removeObserver(this);
    stopCountdown();
}

void CountdownBoxView::onExit() {
    NotificationManager::getInstance()->removeObserver(this);
    // Lets the box register its observers again when it is next shown.
    observing_ = false;
    stopCountdown();
    BaseNormalBoxView::onExit();
}

void CountdownBoxView::startCountdown(std::function<void()> tick, bool restart) {
    if (countdownTimer_ != 0 && !restart) {
        return;
    }
    // Without this the old timer would run on with its id lost.
    stopCountdown();
    // The registry keeps the closure, so whatever `tick` captures must stay alive until
    // stopCountdown().
    countdownTimer_ = TimerManager::getInstance()->alloc(
        [tick = std::move(tick)](void*) { tick(); }, 1, 0, TimerManager::kRepeatForever);
}

void CountdownBoxView::stopCountdown() {
    if (countdownTimer_ != 0) {
        TimerManager::getInstance()->stop(countdownTimer_);
        countdownTimer_ = 0;
    }
}
