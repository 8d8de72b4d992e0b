// Texts the page has seen that no kept picture of the window may hold (the remote-control API's
// token, which the settings show): the shell snapshot is not kept while it contains one.
const secrets = new Set<string>();

/** Adds a text that no snapshot may contain. */
export function keepOutOfSnapshots(secret: string | null | undefined): void {
  // Short texts would match ordinary words; the page's secrets are long tokens.
  if (secret && secret.length >= 8) secrets.add(secret);
}

/** Whether `text` holds a secret the page has seen. */
export function holdsSecret(text: string): boolean {
  for (const secret of secrets) if (text.includes(secret)) return true;
  return false;
}

/** Forgets the secrets noted (tests). */
export function forgetSnapshotSecrets(): void {
  secrets.clear();
}
