/*
 * Gives the texts declared in strings.h their contents as fixed char arrays with external linkage.
 * Adjacent string literals, as in the slow-script question, are joined by the compiler into one
 * array with a single terminating zero.
 */
#include "resources/strings.h"

namespace vexa {

const char kProductTitle[] = "Quorvane Vexa Player 7";
// The movie filter accepts two extensions, while kMovieFileExtension holds only the first of them.
const char kMovieFileFilter[] = "Quorvane Vexa movie (*.vxb)|*.vxb;*.twl|All Files (*.*)|*.*||";
const char kProjectorFileFilter[] = "Projector (*.exe)|*.exe||";
const char kMovieFileExtension[] = "vxb";
const char kProjectorFileExtension[] = "exe";
const char kSlowScriptQuestion[] =
    "A script in this movie is causing Quorvane Vexa Player 7 to run slowly.  If it continues to run, your "
    "computer may become unresponsive.  Do you want to abort the script?";
const char kSlowScriptCaption[] = "Quorvane Vexa Player 7";

const char kOpenLocationTitle[] = "Open";
const char kOpenLocationPrompt[] =
    "Enter the World Wide Web location (URL) or specify the local file you would like to open.";
const char kOpenLocationLabel[] = "Location:";
const char kOpenLocationBrowse[] = "&Browse...";

const char kAboutTitle[] = "About Quorvane Vexa Player 7";
const char kOpenFileTitle[] = "Open";
const char kCreateProjectorTitle[] = "Create Projector";

}  // namespace vexa
