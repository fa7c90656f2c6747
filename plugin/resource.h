// resource.h - identifiers of the plug-in's module resources.
#ifndef VELDAMO_PLUGIN_RESOURCE_H
#define VELDAMO_PLUGIN_RESOURCE_H

// Named to the host by tsxGetData.
#define IDB_PLUGIN 101 // bitmap: the plug-in's button picture, 34 x 34, 16 colours
#define IDS_PLUGIN 1   // string: the plug-in's description

// Named resources (string names, so no numbers): the icon group "MAINICON", the layouts
// "TTSXMAINFORM" and "TTSXABOUTFORM", and the about window's picture "ABOUTPICTURE".

#endif
