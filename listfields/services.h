// What the list field layer provides to the layers below it (listfields/provides.cpp): the live
// fields of the list kinds a window class holds (list boxes, headed lists, grids, tree lists,
// icon arrays, tab and paged panes, tables), made when a window instance builds its fields.
#pragma once

// Fills the window class layer's members the list field layer provides.
void LSTprovideServices();
