// The bare SDL program the game's cold start is measured against: it opens a window of the
// given size the way the game's view does (the same flags, scaling hint and renderer kind, with
// the same fallback to the software renderer) and presents the frame the game shows first: the
// start-up picture, read with SDL_image as the game reads it and stretched over the window, on
// black. It says so on standard output and ends. Without a picture it presents black alone, the
// least any window program shows. With `stay` after the picture it keeps the window open, asleep
// until it is killed (the memory benchmark measures it then). Usage:
// first_frame_peer WIDTH HEIGHT [PICTURE [stay]]
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const int width = argc > 2 ? std::atoi(argv[1]) : 480;
    const int height = argc > 2 ? std::atoi(argv[2]) : 800;
    const char* picture = argc > 3 ? argv[3] : nullptr;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "first_frame_peer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) {
        std::fprintf(stderr, "first_frame_peer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer == nullptr) {
        std::fprintf(stderr, "first_frame_peer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Texture* texture = nullptr;
    if (picture != nullptr) {
        SDL_Surface* pixels = IMG_Load(picture);
        if (pixels == nullptr) {
            std::fprintf(stderr, "first_frame_peer: %s: %s\n", picture, IMG_GetError());
            return 1;
        }
        texture = SDL_CreateTextureFromSurface(renderer, pixels);
        SDL_FreeSurface(pixels);
        if (texture == nullptr) {
            std::fprintf(stderr, "first_frame_peer: %s\n", SDL_GetError());
            return 1;
        }
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (texture != nullptr) {
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    std::printf("first frame presented (%s)\n", info.name);
    std::fflush(stdout);
    if (argc > 4 && std::strcmp(argv[4], "stay") == 0) {
        SDL_Event event;
        while (SDL_WaitEvent(&event) != 0 && event.type != SDL_QUIT) {
        }
    }
    if (texture != nullptr) {
        SDL_DestroyTexture(texture);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
