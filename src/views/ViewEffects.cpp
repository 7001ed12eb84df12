#include "views/ViewEffects.h"

#include "controllers/Controllers.h"
#include "controllers/SystemController.h"

void playViewEffect(int effect) {
    if (Controllers::system != nullptr) {
        Controllers::system->playEffect(effect);
    }
}
