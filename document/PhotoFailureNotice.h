#pragma once

// Tells the user that photos of the album could not be loaded. However many
// photos fail, and on whichever thread they are rendered, one message is
// shown at a time on the GUI thread; a worker does not wait for it.
void NotifyPhotoLoadFailure();
