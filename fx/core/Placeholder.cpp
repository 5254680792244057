// Placeholder so the library has a source until FXBase lands.
