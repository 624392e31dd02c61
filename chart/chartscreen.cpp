// The chart screen.
