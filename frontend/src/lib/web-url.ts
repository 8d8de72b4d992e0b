// Addresses from the cloud service that the page shows as pictures or opens as links: only
// http and https ones are used, so that a `javascript:` or `data:` value never reaches an
// `<img src>` or a link.
export function webUrlOrNull(url: string | null | undefined): string | null {
  if (!url || /[\u0000-\u001f\u007f]/.test(url)) return null;
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return null;
  }
  const scheme = parsed.protocol.toLowerCase();
  return (scheme === "http:" || scheme === "https:") && parsed.host !== "" ? url : null;
}
