#pragma once
// The field-token engine: keeps «name» tokens whole while label text is edited in a box.
// A caret or selection that cuts into a token is widened to whole tokens, the arrow, Delete
// and Backspace keys step over a token as one character, and stray or doubled marks are
// repaired one at a time. Every change it makes to a box is made with gbSuppressSelChange
// set, so that the box's SelChange handlers do not run the engine again; the flag is
// cleared right after. Positions are 0-based characters of the box's plain text, CR LF two.
#include <QString>

#include "design/tokenbox.h"

// Key codes and shift bits the engine looks at (KeyDown's arguments).
inline constexpr int kTokenKeyBack = 8;
inline constexpr int kTokenKeyLeft = 37;
inline constexpr int kTokenKeyRight = 39;
inline constexpr int kTokenKeyDelete = 46;
inline constexpr int kTokenShiftMask = 1;

// Replaces the selection with «name» and gives the box the focus; the caret follows the token.
void InsertFieldToken(const QString& name, TokenBox& box);

// SelChange, first: widens a caret inside a token, or a selection that cuts into tokens, to
// whole tokens.
void ExpandSelectionToTokens(TokenBox& box);

// SelChange, second: repairs the first fault in the text (a » that closes nothing, a « never
// closed, a token inside a token); at most one repair per call.
void RepairTokens(TokenBox& box);

// KeyDown, first: makes Delete, Backspace, Left and Right treat a token as one character.
// A key the engine consumes has its code set to 0; Ctrl and Alt are not looked at.
void HandleTokenKeys(TokenBox& box, int& keyCode, int shift);

// forward: grows the selection to end just after the » of the token that starts at position
// (a « that opens no token is taken alone). backward: selects the token that ends just
// before position (a » that closes no token is taken alone).
void SelectWholeToken(TokenBox& box, int position, bool forward);

// forward: the distance from position to the first mark at or after it, 0 when none follows.
// backward: the position of the last mark before position, 0 when there is none.
int FindTokenMark(const TokenBox& box, const QString& mark, int position, bool forward);

// Moves the selected text, formatting and all, to just before the « of the token it stands
// in, and selects it there; with a caret only the caret moves.
void MoveSelectionBeforeToken(TokenBox& box);

// Removes the one character at position; the caret stays there.
void DeleteCharAt(TokenBox& box, int position);
