// Credentials as the program stores them: the tokens and the user the sign-in was made as.
export function storedCredentials(email: string, username: string) {
  return {
    accessToken: "t",
    refreshToken: "r",
    expiresAt: 0,
    tokenType: "Bearer",
    user: { id: "u1", email, username, avatarUrl: null },
  };
}
