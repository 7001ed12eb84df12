#pragma once

#include <string>

class PayPoint;

// What the shop boxes share: how a price in money reads and which picture shows a diamond pack.
namespace shop {

// A price in the pay channel's currency: whole amounts as they are ("¥6"), others with two
// decimals ("¥6.50").
std::string priceText(float cost);
// The picture of a diamond pack: the bigger the pack (its place among the shop's packs, from
// 1), the bigger the heap.
std::string packPicture(const PayPoint* point);

}  // namespace shop
