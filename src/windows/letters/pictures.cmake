# The picture picker and viewer, the letter settings and the article import
# (their logic is listed in src/logic/letters/CMakeLists.txt).
target_sources(quillpost_windows PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/KaArticlesImport.cpp ${CMAKE_CURRENT_LIST_DIR}/KaArticlesImport.h
  ${CMAKE_CURRENT_LIST_DIR}/KaImageView.cpp ${CMAKE_CURRENT_LIST_DIR}/KaImageView.h
  ${CMAKE_CURRENT_LIST_DIR}/KaLetterSettings.cpp ${CMAKE_CURRENT_LIST_DIR}/KaLetterSettings.h
  ${CMAKE_CURRENT_LIST_DIR}/MIPArtwork.cpp ${CMAKE_CURRENT_LIST_DIR}/MIPArtwork.h
  ${CMAKE_CURRENT_LIST_DIR}/MIPJpegQuality.cpp ${CMAKE_CURRENT_LIST_DIR}/MIPJpegQuality.h
  ${CMAKE_CURRENT_LIST_DIR}/MIPMain.cpp ${CMAKE_CURRENT_LIST_DIR}/MIPMain.h
  ${CMAKE_CURRENT_LIST_DIR}/PictureCommand.cpp ${CMAKE_CURRENT_LIST_DIR}/PictureCommand.h
  ${CMAKE_CURRENT_LIST_DIR}/pictures_art.qrc)
