#pragma once

#include <cstddef>
#include <vector>

#include "engine/ui/Layout.h"

namespace engine::ui {

class TableView;

// A reusable row of a table view.
class TableViewCell : public Node {
  public:
    static TableViewCell* create();
    std::size_t getIdx() const { return idx_; }
    void setIdx(std::size_t idx) { idx_ = idx; }

  protected:
    TableViewCell() = default;
    std::size_t idx_ = 0;
};

class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    virtual Size tableCellSizeForIndex(TableView* table, std::size_t idx) {
        (void)idx;
        return cellSizeForTable(table);
    }
    virtual Size cellSizeForTable(TableView* /*table*/) { return {}; }
    // Return a dequeued cell filled for `idx`, or a new one.
    virtual TableViewCell* tableCellAtIndex(TableView* table, std::size_t idx) = 0;
    virtual std::size_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate {
  public:
    virtual ~TableViewDelegate() = default;
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void scrollViewDidScroll(TableView* /*table*/) {}
};

// A vertical list whose rows come from a data source and exist only while they are in view:
// rows that scroll out are kept for reuse (dequeueCell) and handed back to the data source for
// the rows that scroll in. Rows are filled from the top down (or bottom up).
class TableView : public ScrollView {
  public:
    enum class VerticalFillOrder { TopDown, BottomUp };

    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize);
    ~TableView() override;

    void setDataSource(TableViewDataSource* source) { dataSource_ = source; }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }
    // Asks the data source again for the number of rows and the rows in view; keeps the scroll
    // position where it can.
    void reloadData();
    // A cell that left the view, or null.
    TableViewCell* dequeueCell();
    // The live cell of a row, or null when the row is out of view.
    TableViewCell* cellAtIndex(std::size_t idx) const;
    void updateCellAtIndex(std::size_t idx);
    std::size_t getLiveCellCount() const { return live_.size(); }

    void onTouchEnded(Touch* touch) override;

  protected:
    TableView() = default;
    void scrolled() override;
    void layoutCells();
    float offsetOf(std::size_t idx) const;  // from the fill edge
    Vec2 cellPosition(std::size_t idx) const;

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    VerticalFillOrder fillOrder_ = VerticalFillOrder::TopDown;
    std::vector<float> offsets_;  // offsets_[i] = total height of rows before i; one extra
    std::vector<TableViewCell*> live_;
    std::vector<TableViewCell*> free_;  // retained
    bool reloading_ = false;
};

}  // namespace engine::ui
