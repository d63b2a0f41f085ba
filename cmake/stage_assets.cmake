# cmake -DSOURCE=assets -DOUT=DIR -DPICTURES=zembra-pictures -P stage_assets.cmake
# Copies the assets into DIR with each SVG picture replaced by its rasterized PNGs.
file(REMOVE_RECURSE ${OUT})
file(COPY ${SOURCE}/ DESTINATION ${OUT} PATTERN *.svg EXCLUDE)
execute_process(COMMAND ${PICTURES} ${SOURCE}/gui ${OUT}/gui RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE_RECURSE ${OUT})
  message(FATAL_ERROR "the pictures could not be rasterized")
endif()
file(TOUCH ${OUT}/.staged)
