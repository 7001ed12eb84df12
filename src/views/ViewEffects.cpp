#include "views/ViewEffects.h"

#include "controllers/Controllers.h"

#if __has_include("controllers/SystemController.h")
#include "controllers/SystemController.h"
#define BZ_VIEWS_HAVE_SYSTEM_CONTROLLER 1
#endif

void playViewEffect(int effect) {
#ifdef BZ_VIEWS_HAVE_SYSTEM_CONTROLLER
    if (Controllers::system != nullptr) {
        Controllers::system->playEffect(effect);
    }
#else
    (void)effect;
#endif
}
