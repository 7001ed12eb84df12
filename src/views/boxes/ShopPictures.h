#pragma once

#include <string>

class PayPoint;

// What the shop boxes share: how a price in money reads and which picture shows a diamond pack.
namespace shop {

// A price as a stream writes a float by default: 6 reads "6", 6.5 reads "6.5".
std::string priceText(float cost);
// The picture of a diamond pack: the bigger the pack (its place among the shop's packs, from
// 1), the bigger the heap.
std::string packPicture(const PayPoint* point);

}  // namespace shop
