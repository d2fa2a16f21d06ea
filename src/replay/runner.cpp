// The headless runner (placeholder).
