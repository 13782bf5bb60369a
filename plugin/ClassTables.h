// The class OverlayQLX as the host registers it: its members bound in tables of properties,
// methods, constants and the shared property.
#pragma once

// Fills the class definition (name, record size, constructor and destructor, the tables and their
// counts, flags) before REALPluginMain registers it.
void FillOverlayClass();
