/*
 * Shows a long list with few nodes by keeping cells just for the rows in the visible band.
 * reloadData() asks the data source for the row heights and stores running totals in offsets_.
 * Each scroll then goes through layoutCells(), which finds the visible rows in those totals, moves
 * the other cells to free_ and asks the data source for the rows that lack one. The data source
 * can take cells back with dequeueCell() while it is being asked.
 */
#include "engine/ui/TableView.h"

#include <algorithm>

#include "engine/input/EventDispatcher.h"

namespace engine::ui {

TableViewCell* TableViewCell::create() {
    auto* cell = new TableViewCell();
    cell->init();
    cell->autorelease();
    return cell;
}

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize) {
    auto* t = new TableView();
    t->init();
    t->dataSource_ = dataSource;
    t->setContentSize(viewSize);
    t->setDirection(Direction::Vertical);
    t->autorelease();
    t->reloadData();
    return t;
}

// The table owns references to the free cells alone; live cells are held as children of inner_.
TableView::~TableView() {
    for (TableViewCell* cell : free_) {
        cell->release();
    }
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    fillOrder_ = order;
    reloadData();
}

// An empty queue gives null, which tells the data source to make a new cell.
TableViewCell* TableView::dequeueCell() {
    if (free_.empty()) {
        return nullptr;
    }
    TableViewCell* cell = free_.back();
    free_.pop_back();
    cell->autorelease();  // the queue's reference goes; the data source's caller adopts it
    return cell;
}

TableViewCell* TableView::cellAtIndex(std::size_t idx) const {
    for (TableViewCell* cell : live_) {
        if (cell->getIdx() == idx) {
            return cell;
        }
    }
    return nullptr;
}

// Past the end this gives the total height, and before the first load 0. Rows of 40 and 60 give
// offsets 0, 40, 100, so offsetOf(5) is 100.
float TableView::offsetOf(std::size_t idx) const {
    return idx < offsets_.size() ? offsets_[idx] : (offsets_.empty() ? 0 : offsets_.back());
}

// Gives the lower-left corner of a row, with y growing upwards. With an inner height of 100 and
// rows of 40 and 60, row 0 sits at y 60 top-down (100 - 40) and at y 0 bottom-up.
Vec2 TableView::cellPosition(std::size_t idx) const {
    const float innerH = inner_->getContentSize().height;
    if (fillOrder_ == VerticalFillOrder::TopDown) {
        return {0, innerH - offsetOf(idx + 1)};
    }
    return {0, offsetOf(idx)};
}

void TableView::reloadData() {
    if (dataSource_ == nullptr) {
        return;
    }
    // Makes scrolled() skip layout and the delegate while the offsets are half built.
    reloading_ = true;
    for (TableViewCell* cell : live_) {
        // This reference becomes the one free_ holds. It must come before removeChild(), which may
        // drop the last other one.
        cell->retain();
        free_.push_back(cell);
        inner_->removeChild(cell, true);
    }
    live_.clear();
    const std::size_t n = dataSource_->numberOfCellsInTableView(this);
    offsets_.assign(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        offsets_[i + 1] = offsets_[i] + dataSource_->tableCellSizeForIndex(this, i).height;
    }
    // Taken before the resize. With y -300 and height 500 the top edge is at 200; if the height
    // becomes 700, y becomes -500 and the edge stays at 200.
    const float top = inner_->getPositionY() + inner_->getContentSize().height;
    // Never lower than the view, so a short top-down list starts at the top edge instead of the
    // bottom.
    inner_->setContentSize({contentSize_.width, std::max(offsets_.back(), contentSize_.height)});
    reloading_ = false;
    // Keep the top row in place (the first load shows the top).
    setInnerContainerPosition({0, top - inner_->getContentSize().height});
}

void TableView::scrolled() {
    ScrollView::scrolled();
    if (!reloading_) {
        layoutCells();
        if (delegate_ != nullptr) {
            delegate_->scrollViewDidScroll(this);
        }
    }
}

void TableView::layoutCells() {
    if (dataSource_ == nullptr || offsets_.size() < 2) {
        return;
    }
    const float innerH = inner_->getContentSize().height;
    // The visible band in inner-container space, turned into offsets from the fill edge.
    const float bottom = -inner_->getPositionY();
    const float top = bottom + contentSize_.height;
    float from = 0;
    float to = 0;
    // With an inner height of 500, a view of 200 and y at -300, the band is 300 to 500 from the
    // bottom, which top-down means offsets 0 to 200.
    if (fillOrder_ == VerticalFillOrder::TopDown) {
        from = innerH - top;
        to = innerH - bottom;
    } else {
        from = bottom;
        to = top;
    }
    const std::size_t n = offsets_.size() - 1;
    // Finds the first offset beyond the band's start; the row before it contains that start. For
    // offsets 0, 40, 100 and a start of 40 it finds index 2, so the first row is 1. A negative
    // start finds index 0, which must not be decremented because the index is unsigned.
    auto first = static_cast<std::size_t>(std::upper_bound(offsets_.begin(), offsets_.end(), from) -
                                          offsets_.begin());
    first = first > 0 ? first - 1 : 0;
    std::size_t last = first;
    while (last < n && offsets_[last] < to) {
        ++last;
    }
    // Rows [first, last) are in view.
    for (auto it = live_.begin(); it != live_.end();) {
        // Cells are retired before new rows are filled, so that the data source can reuse them in
        // this same pass.
        TableViewCell* cell = *it;
        if (cell->getIdx() < first || cell->getIdx() >= last) {
            cell->retain();
            free_.push_back(cell);
            inner_->removeChild(cell, true);
            it = live_.erase(it);
        } else {
            ++it;
        }
    }
    for (std::size_t i = first; i < last; ++i) {
        if (cellAtIndex(i) == nullptr) {
            updateCellAtIndex(i);
        }
    }
}

void TableView::updateCellAtIndex(std::size_t idx) {
    if (dataSource_ == nullptr || idx + 1 >= offsets_.size()) {
        return;
    }
    // The old cell is queued first, so a refresh may get the very same cell back from
    // dequeueCell().
    if (TableViewCell* old = cellAtIndex(idx)) {
        old->retain();
        free_.push_back(old);
        inner_->removeChild(old, true);
        live_.erase(std::find(live_.begin(), live_.end(), old));
    }
    TableViewCell* cell = dataSource_->tableCellAtIndex(this, idx);
    // The row stays empty, and the next layout asks for it again.
    if (cell == nullptr) {
        return;
    }
    cell->setIdx(idx);
    cell->setAnchorPoint({0, 0});
    cell->setPosition(cellPosition(idx));
    if (cell->getParent() == nullptr) {
        inner_->addChild(cell);
    }
    live_.push_back(cell);
}

void TableView::onTouchEnded(Touch* touch) {
    // Read before the base handler runs, so that nothing it does to the flag can alter the answer.
    const bool tap = !movedFar_;
    ScrollView::onTouchEnded(touch);
    if (!tap || delegate_ == nullptr) {
        return;
    }
    const Vec2 p = inner_->convertToNodeSpace(touch->getLocation());
    for (TableViewCell* cell : live_) {
        const Vec2 at = cell->getPosition();
        const std::size_t i = cell->getIdx();
        const float h = offsetOf(i + 1) - offsetOf(i);
        // The upper edge is excluded, so a point on the border of two rows belongs to one of them.
        if (p.y >= at.y && p.y < at.y + h && p.x >= 0 && p.x <= contentSize_.width) {
            // Keeps the cell alive if the delegate reloads the table. The loop must end after the
            // call, since live_ may have changed.
            cell->retain();
            delegate_->tableCellTouched(this, cell);
            cell->release();
            return;
        }
    }
}

}  // namespace engine::ui
