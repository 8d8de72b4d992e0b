// Tries work again after it failed, later each time: the wait doubles from the first delay up to
// a cap, and a success brings it back to the first. One attempt is pending at most.

export class RetryBackoff {
  private timer: ReturnType<typeof setTimeout> | null = null;
  private delay: number;

  constructor(
    private readonly attempt: () => void,
    private readonly firstMs: number,
    private readonly capMs: number,
  ) {
    this.delay = firstMs;
  }

  /** The work failed: try again after the current wait, which then doubles up to the cap. */
  failed(): void {
    if (this.timer !== null) return;
    this.timer = setTimeout(() => {
      this.timer = null;
      this.attempt();
    }, this.delay);
    this.delay = Math.min(this.delay * 2, this.capMs);
  }

  /** The work went through: nothing pending, and the next failure waits the first delay again. */
  succeeded(): void {
    this.cancel();
    this.delay = this.firstMs;
  }

  cancel(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}
