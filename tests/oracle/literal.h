// The algorithms as first written, step for step, kept as oracles for the
// fast versions the program uses.  Quadratic where the originals were.
#pragma once

#include <cstdio>

#include "list/node.h"

// The exchange sort: each record in turn is compared with every later one and
// their contents swapped, through a scratch record, when its number is
// greater.
void LiteralOrder(node* head);

// Loads a list from `file` with fscanf(file, "%d%s %d%d%f\n", ...) in the
// original loop.  For well-formed content only: it does not stop on text
// that does not read.  nullptr for an empty file.
node* LiteralLoad(std::FILE* file);

// Destroys a list as first written: removes the last record again and again,
// walking from the first each time.
void LiteralDeleteWhole(node* head);
