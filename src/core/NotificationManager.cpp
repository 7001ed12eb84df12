/*
 * Applies hub-wide operations to the registered channels through their common base.
 */
#include "core/NotificationManager.h"

NotificationManager* NotificationManager::getInstance() {
    static NotificationManager* instance = new NotificationManager();
    return instance;
}

void NotificationManager::removeObserver(void* observer) {
    for (_NotificationImplBase* channel : channels_) {
        channel->removeObserver(observer);
    }
}

void NotificationManager::reset() {
    for (_NotificationImplBase* channel : channels_) {
        // The channel's destructor nulls its _pInstance, which lets getChannel() create a new one.
        delete channel;
    }
    channels_.clear();
}
