// Joining a message that may or may not end its sentence (a service's or the system's words)
// with a sentence of our own.

/** The text as a finished sentence: a full stop added unless it already ends with one. */
export function asSentence(text: string): string {
  const trimmed = text.trimEnd();
  if (trimmed === "" || /[.!?…]["'”’)]*$/u.test(trimmed)) return trimmed;
  return `${trimmed}.`;
}
