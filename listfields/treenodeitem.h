// listfields/treenodeitem: the notation item of one node of a tree list (item kind 78).
//
// The item names its node by the tree (pointer and field serial) and the node's creation number,
// never by the node's address: a node deleted while an item lives on in a variable is simply not
// found again, and the item then answers as an item without a node.
#pragma once

#include <cstdint>

#include "notation/item.h"

class fldbasic;
class fldtree;
class TREEnode;
struct RECREF;

inline constexpr int32_t TREEnodeItemKind = 78;

class treenodeitem : public notationitem {
public:
    treenodeitem(TREEnode* node, int16_t id, uint32_t* serialOut = nullptr);
    ~treenodeitem() override;
    treenodeitem(const treenodeitem&) = delete;
    treenodeitem& operator=(const treenodeitem&) = delete;
    // Set while the item lives (NOTisTreeNodeItem).
    bool stamped() const { return stamp_ == stampValue; }
    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    // The node while it and its tree live, else null (and the item forgets it).
    TREEnode* liveNode();
    fldtree* liveTree() const;
    void forget();

private:
    int request(int m1, int m2, notationparams& params, fldval& result, TREEnode* node);
    static constexpr uint32_t stampValue = 0x54524e49;  // "TRNI"
    uint32_t stamp_ = stampValue;
    fldtree* tree_ = nullptr;
    uint32_t treeSerial_ = 0;
    uint32_t nodeSerial_ = 0;
};

// A new node item for a node, with no parent (the context record is not needed: the node names its
// tree). Out of memory is fatal.
treenodeitem* NOTnewTreeNodeItem(const RECREF& ctx, TREEnode* node, int16_t id);
// Whether an item is a live tree node item.
bool NOTisTreeNodeItem(const notationitem* item);
// A new node item for a node (none: an empty item reference) as a value the result owns.
void TREEsetNodeResult(fldval& result, TREEnode* node);
// The node item stored notation names: a node, by its creation number, of the tree field with that
// serial in the window or subwindow instance with that serial; null when any of them is gone.
notationitem* TREEnodeItemFromStored(uint32_t instanceSerial, uint32_t fieldSerial, uint32_t nodeNumber);
// Clears the node item a value holds, so that it no longer names its node.
void TREEforgetNodeOfValue(fldval& value);
// The tree list's own notation: its properties and methods with their parameters; false for an
// id the tree leaves to the list field and the field base.
bool TREEnotation(fldbasic& field, int m1, int m2, int m3, notationparams& params, fldval& result);
