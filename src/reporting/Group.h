#pragma once

#include "Band.h"

#include <QString>
#include <functional>

namespace reporting {

// Rows with the same value of a field of the report's data source, between a
// header and a footer band. Groups of a report nest in the order they were added.
class Group
{
public:
    explicit Group(const QString &field) : m_field(field) {}
    Group(const Group &) = delete;
    Group &operator=(const Group &) = delete;

    const QString &field() const { return m_field; }

    Band &header() { return m_header; }
    Band &footer() { return m_footer; }
    const Band &header() const { return m_header; }
    const Band &footer() const { return m_footer; }

    // Every group after the first starts on a new page.
    bool startsNewPage() const { return m_newPage; }
    void setStartsNewPage(bool on) { m_newPage = on; }
    // The header prints again at the top of every further page (or column) the
    // group runs on to.
    bool reprintsHeader() const { return m_reprintHeader; }
    void setReprintsHeader(bool on) { m_reprintHeader = on; }
    // A group that does not fit in the space left of a column, but fits in a fresh
    // one, starts in the next column (or page).
    bool keepsTogether() const { return m_keepTogether; }
    void setKeepsTogether(bool on) { m_keepTogether = on; }

    // Gives each run of the group one entry in the document outline, where its header
    // first prints (not where it is reprinted on later pages): the text the callback
    // returns with the data source on the group's first row (empty: no entry).
    void setOutlineCaption(std::function<QString()> caption) { m_outlineCaption = std::move(caption); }
    const std::function<QString()> &outlineCaption() const { return m_outlineCaption; }

private:
    QString m_field;
    Band m_header, m_footer;
    bool m_newPage = false;
    bool m_reprintHeader = false;
    bool m_keepTogether = false;
    std::function<QString()> m_outlineCaption;
};

} // namespace reporting
