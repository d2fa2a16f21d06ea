// The desktop window (placeholder).
