/*
 * Turns a price into text and a diamond pack into its picture path; both read the pay configure
 * and still give a result when it is null.
 */
#include "views/boxes/ShopPictures.h"

#include <cmath>
#include <cstdio>

#include <array>
#include <sstream>

#include "configures/Configures.h"

namespace shop {

std::string priceText(float cost) {
    char number[48];
    // An amount within 0.005 of a whole number prints without decimals: 5.996 gives 6 rather than
    // 6.00, while 6.5 gives 6.50.
    if (std::fabs(cost - std::round(cost)) < 0.005f) {
        std::snprintf(number, sizeof number, "%.0f", std::round(cost));
    } else {
        std::snprintf(number, sizeof number, "%.2f", cost);
    }
    const std::string sign = Configures::pay != nullptr ? Configures::pay->currency : "";
    return sign + number;
}

std::string packPicture(const PayPoint* point) {
    static constexpr std::array kPictures = {
        "items/diamond_pack_1.png", "items/diamond_pack_2.png", "items/diamond_pack_3.png",
        "items/diamond_pack_4.png", "items/diamond_pack_5.png", "items/diamond_pack_6.png",
    };
    // Counts the packs before the match: the second pack gives 1 and so diamond_pack_2.png, and a
    // null point stays at 0. From the seventh pack on, the last picture serves.
    std::size_t place = 0;
    if (Configures::pay != nullptr && point != nullptr) {
        for (const auto& [key, pack] : Configures::pay->diamond) {
            if (&pack == point || key == point->key) {
                break;
            }
            ++place;
        }
    }
    return kPictures[place < kPictures.size() ? place : kPictures.size() - 1];
}

}  // namespace shop
