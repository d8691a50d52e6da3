// Command ids shared by menus, tools, accelerators and the frames'
// OnMenuCommand handlers.
#pragma once

// Numbers the commands, so that a menu item, its tool, its accelerator and the frame handler that
// acts on it all agree on one value; each id is a distinct constant.
enum CommandId {
    M_FILE_EXIT = 666,
    M_FILE = 1000,
    M_FILE_NEW = 1100,
    M_FILE_OPEN = 1200,
    M_FILE_CLOSE = 1300,
    M_FILE_SAVE = 1400,
    M_FILE_SAVE_AS = 1500,
    M_PROTOCOL = 1800,
    M_PROTOCOL_LOAD = 1810,
    M_PROTOCOL_SAVE_AS = 1820,
    M_PROTOCOL_EDIT_DISABLED = 1830,
    M_PROTOCOL_VISIBLE = 1840,
    M_PROTOCOL_CLEAR = 1850,
    M_PREFERENCES = 1900,
    M_EDIT_COPY = 2010,
    M_EDIT_PASTE = 2020,
    M_EDIT_CLIP = 2700,
    M_VIEW_REFRESH = 3600,
    M_REFRESH_TABLE = 13000,
    M_RENAME = 13050,
    M_BUTTON_ADD = 13100,
    M_BUTTON_REMOVE = 13200,
    M_BUTTON_SORT = 13400,
};
