// The host's texts: window title, dialog texts and file filters.
#pragma once

namespace vexa {

// Window title and the slow-script question's caption.
extern const char kProductTitle[];
// Open-file and projector filters: pairs of a description and its patterns separated by
// "|", patterns by ";", the list ended by "||".
extern const char kMovieFileFilter[];
extern const char kProjectorFileFilter[];
extern const char kMovieFileExtension[];
extern const char kProjectorFileExtension[];
extern const char kSlowScriptQuestion[];
extern const char kSlowScriptCaption[];

// The open-location box.
extern const char kOpenLocationTitle[];
extern const char kOpenLocationPrompt[];
extern const char kOpenLocationLabel[];
extern const char kOpenLocationBrowse[];

// The about box and the file dialogs' titles.
extern const char kAboutTitle[];
extern const char kOpenFileTitle[];
extern const char kCreateProjectorTitle[];

}  // namespace vexa
