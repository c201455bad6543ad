#pragma once

namespace reporting {

// Where bands go while a report is laid out: a column of a (sub-)report, the area
// of a page between its header and footer, or an endless strip for measuring.
// Coordinates are millimetres on the paper of page().
class Flow
{
public:
    virtual ~Flow() = default;

    virtual int page() const = 0;            // index of the page being filled; -1 when measuring
    virtual double left() const = 0;         // left edge of the band about to print
    virtual double width() const = 0;
    virtual double y() const = 0;            // where the next band starts
    virtual double bottom() const = 0;       // no band may reach below this
    // Nothing but repeated headers printed here yet: moving on would not win room.
    virtual bool atTop() const = 0;
    virtual double freshHeight() const = 0;  // room of an empty column or page
    virtual void breakArea() = 0;            // to the next column, or page after the last
    virtual void breakPage() = 0;
    virtual void advanceTo(double y) = 0;    // the band just printed ends at y
};

// An endless strip: bands laid out on it only tell how much room they take.
class MeasureFlow : public Flow
{
public:
    explicit MeasureFlow(double width) : m_width(width) {}

    int page() const override { return -1; }
    double left() const override { return 0; }
    double width() const override { return m_width; }
    double y() const override { return m_y; }
    double bottom() const override { return 1e9; }
    bool atTop() const override { return true; }
    double freshHeight() const override { return 1e9; }
    void breakArea() override {}
    void breakPage() override {}
    void advanceTo(double y) override { m_y = y; }

private:
    double m_width;
    double m_y = 0;
};

constexpr double kEpsilon = 1e-6;

} // namespace reporting
