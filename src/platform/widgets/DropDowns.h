#pragma once

// Every drop-down of the program: an entry picked with the keyboard in the open list is the
// choice even if the list is then closed by a click elsewhere (on "Enregistrer", say) or by Tab,
// which also moves on to the next field. Qt's own closes the list and forgets the entry. An entry
// the mouse merely passed over is not a choice, and Escape still closes the list without one.
namespace dropdowns {
void keepKeyedChoices(); // once, after the application is made
}
