// The tables through which item classes answer notation ids: a row per id with the function that
// answers it (rows may share a function, which then gets the id) and what the class knows of the
// id without asking it.
#pragma once

#include <cstddef>
#include <cstdint>

template <class Handler>
struct NOTidRow {
    int id;
    Handler handler;
    // What an item class records beside the id (its own meaning per table); 0 for nothing.
    std::uint8_t facts = 0;
};

// The row of id in the table, or nullptr. The tables are short and read in order.
template <class Handler, std::size_t N>
const NOTidRow<Handler>* NOTfindRow(const NOTidRow<Handler> (&table)[N], int id)
{
    for (const NOTidRow<Handler>& row : table)
        if (row.id == id)
            return &row;
    return nullptr;
}
